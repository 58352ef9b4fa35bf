// The meteor caller's parts as the program's kind table steps them: the meteor's rise by the
// player's distance, its target straight above or scattered around the player, its fall, impact
// and end, the area's stronger rows; the hand bolt's flight; the hand volumes' windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "enemy_parts_world.h"
#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"
#include "game/part/part_util.h"
#include "game/part/wpcc_meteor.h"
#include "game/screenfx/screenfx_services.h"
#include "test_model.h"

namespace {

using parttest::EnemyParts;

// Spawns the parts of one kind 0x0d caller, steps them by hand through part_dispatch and reads
// back what each frame left in the part, the effect list, the sounds and the shake slots. The
// fixture supplies the caller, its model and the player; a test sets the launch joint, player
// position, area and key first, because a part's first dispatch already picks its start and target
// from them. From there frames_in_state carries a meteor through state 0 (rise), 1 (fall) and 2
// (impact) until its routine becomes kRoutineEnd. Effects advance separately, through
// effects_step.
constexpr uint8_t kCaller = 0x0d;
constexpr uint8_t kMeteor = 0xcc, kBolt = 0xcd, kHands = 0xce;

class Em0dParts : public EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    // The shake slots are global, so they are emptied before and after each test; shakes() then
    // counts just what the test itself started.
    screfc_shake_stop();
    // The set's data banks, as an area's start lays them.
    effect_banks({0, 1, 2, 3});
    caller = static_cast<ActorObject*>(make(2, kCaller));
    ASSERT_NE(caller, nullptr);
    // Joints 9, 18 and 27 are addressed below, and 28 is the smallest count that has a joint 27.
    caller->model = test::test_model(1, 28);
    caller->target_distance = 1000;
    player->position = Vec4{0, 0, 0, 1};
  }
  void TearDown() override {
    screfc_shake_stop();
    EnemyParts::TearDown();
  }
  // A meteor of the volley's key and the caller's parameter byte, its start at the launch
  // joint's origin, through its init.
  PartObject* meteor(uint8_t key, uint8_t parameter = 0) {
    PartObject* p = part_spawn(caller, kMeteor, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    // ASSERT_NE can only return from a void function, so a helper with a result uses EXPECT and
    // hands back null; the tests assert on that.
    if (p == nullptr) return nullptr;
    p->owner = caller;
    p->part_key = key;
    p->number = parameter;
    p->position = Vec4{0, 0, 0, 1};
    p->model = test::test_model(1, 1);
    // The first dispatch runs the init, which replaces the zero position with the launch joint's
    // and picks the target, so owner, key and number have to be in place before it.
    part_dispatch(p);
    return p;
  }
  // The launch joint (9) of the caller's model placed at x/z.
  void launch_at(float x, float z) {
    // Just the translation row is written. The height stays at 100, which starts a meteor above a
    // player standing at 0.
    model_world_matrix(caller->model.get(), 9)->row[3] = Vec4{x, 100, z, 1};
  }
  static uint32_t shakes() {
    uint32_t n = 0;
    for (const ScreenShakeSlot& s : g_ScreenFilter.slots) n += s.active != 0;
    return n;
  }
  // Frames of p until it leaves state s (or its main routine), at most limit.
  static int frames_in_state(PartObject* p, uint8_t s, int limit) {
    // The frame that makes the change is counted too. A part already elsewhere gives 0, and one
    // that stays put gives limit, so a wrong state shows up as a number and not as an endless
    // loop.
    int n = 0;
    while (p->state == s && p->routine == kRoutineMain && n < limit) {
      part_dispatch(p);
      ++n;
    }
    return n;
  }

  ActorObject* caller = nullptr;
};

// The rise lasts the distance divided by 13, rounded down, and at least 40 frames: 260 / 13 = 20
// becomes 40, 553 / 13 = 42.5 gives 42, and 1300 / 13 gives 100.
TEST_F(Em0dParts, AMeteorRisesForThePlayersDistanceOverThirteenButAtLeastFortyFrames) {
  struct Case {
    float distance;
    int frames;
  } cases[] = {{260, 40}, {520, 40}, {553, 42}, {1300, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the joint lies exactly
    // the case's distance from the player on x/z. The 100 of height must not count: with it 553
    // becomes about 562, which would give 43 frames.
    launch_at(c.distance * 0.6f, c.distance * 0.8f);
    PartObject* p = meteor(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->position.x, c.distance * 0.6f) << "started at the launch joint";
    const float start_y = p->position.y;
    EXPECT_EQ(frames_in_state(p, 0, 300), c.frames);
    EXPECT_EQ(p->state, 1);
    // Key 0 comes down on the player from 2000 above him.
    EXPECT_FLOAT_EQ(p->position.x, 0);
    EXPECT_FLOAT_EQ(p->position.y, 2000);
    EXPECT_FLOAT_EQ(p->position.z, 0);
    // During the fall destination holds the movement per frame, here 2000 units over 60 frames,
    // about 33.3 down.
    EXPECT_FLOAT_EQ(p->destination.y, -2000.0f / 60.0f);
    EXPECT_GT(start_y, 0);
    part_go_routine(p, kRoutineEnd);
  }
}

// The half-width is 200 plus 50 per step of the parameter, held at 350, so parameters 3 and 7
// share a box. With the caller's distance at 100 it is 100, even for parameter 3.
TEST_F(Em0dParts, KeyedMeteorsScatterInABoxSetByTheParameterAndTheCallersDistance) {
  struct Case {
    float caller_distance;
    uint8_t parameter;
    float g;  // the target lies in [-g, g) around the player on x and z
  } cases[] = {{100, 3, 100}, {1000, 0, 200}, {1000, 2, 300}, {1000, 3, 350}, {1000, 7, 350}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    caller->target_distance = c.caller_distance;
    float lo = 1e9f, hi = -1e9f;
    // Forty meteors give 80 draws over x and z. For an even spread, the chance that none lands in
    // the lowest quarter of the box is 0.75 to the power 80, about 1 in 10 billion, so the spread
    // checks do not fail by bad luck.
    for (int i = 0; i < 40; ++i) {
      PartObject* p = meteor(1, c.parameter);
      ASSERT_NE(p, nullptr);
      for (float v : {p->second_vector.x, p->second_vector.z}) {
        EXPECT_GE(v, -c.g);
        EXPECT_LT(v, c.g);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      EXPECT_FLOAT_EQ(p->second_vector.y, 2000);
      part_go_routine(p, kRoutineEnd);
    }
    EXPECT_LT(lo, -c.g * 0.5f) << "spread over the whole box";
    EXPECT_GT(hi, c.g * 0.5f);
  }
}

// Areas 0x208 and 0x28 shift the target by 320: 21500 becomes 21180 and 21350 becomes 21030. The
// other rows bound the region: x 21300 is too low, z 20400 too high, and area 0x101 leaves the
// same spot alone.
TEST_F(Em0dParts, TheCourtyardLedgeMovesATargetTowardLowerX) {
  struct Case {
    uint16_t area;
    float x, z;
    float want_x;
  } cases[] = {{0x208, 21500, 20000, 21180},
               {0x28, 21350, 20350, 21030},
               {0x208, 21300, 20000, 21300},
               {0x208, 21500, 20400, 21500},
               {0x101, 21500, 20000, 21500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    g_AreaState.area = c.area;
    player->position = Vec4{c.x, 0, c.z, 1};
    // Key 0 aims straight above the player, so no scatter blurs the shift.
    PartObject* p = meteor(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->second_vector.x, c.want_x);
    part_go_routine(p, kRoutineEnd);
  }
}

TEST_F(Em0dParts, AFallingMeteorStrikesTheFloorWithTheAreasDamageAndEndsTheNextFrame) {
  // Supplies the floor; where a test leaves this call out, the meteor falls on without an impact.
  stage();
  struct Case {
    uint16_t area;
    int32_t damage;
  } cases[] = {{0x101, 260}, {0xd05, 360}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    g_AreaState.area = c.area;
    // The checks below want exact numbers of shakes, sounds and effects, so the leftovers of the
    // previous case have to go.
    screfc_shake_stop();
    sounds_clear();
    effects_clear();
    player->position = Vec4{1000, 10, 1000, 1};
    launch_at(900, 900);
    PartObject* p = meteor(2);
    ASSERT_NE(p, nullptr);
    frames_in_state(p, 0, 300);
    ASSERT_EQ(p->state, 1);
    // Key 2 spreads the 2000 over 68 frames where key 0 takes 60.
    const float speed = 2000.0f / 68.0f;
    EXPECT_FLOAT_EQ(p->destination.y, -speed);
    const int fall = frames_in_state(p, 1, 200);
    // The fall runs from 2010 (the player's 10 plus 2000) to the floor at 0: 2010 / 29.41 = 68.3,
    // so the floor is crossed in frame 69.
    EXPECT_EQ(fall, int(std::ceil(2010.0f / speed)));
    ASSERT_EQ(p->state, 2);
    // For the impact frame the part stays in its main routine, hidden but with its volume open,
    // and it leaves on the next dispatch.
    EXPECT_EQ(p->routine, kRoutineMain);
    EXPECT_NEAR(p->position.y, 0, 0.01f) << "at the hit point";
    EXPECT_EQ(p->flags & kObjVisible, 0) << "hidden";
    EXPECT_EQ(p->attack.damage, c.damage);
    EXPECT_EQ(p->attack.id & 0xff, 10u);
    EXPECT_FLOAT_EQ(p->hit_volumes[0]->start_radius, 100);
    EXPECT_EQ(p->hit_volumes[0]->active, 1);
    EXPECT_EQ(sounds(0x3b000d02), 1u);
    EXPECT_EQ(shakes(), 1u);
    EXPECT_EQ(effects(0x02ff0001).size(), 1u) << "the blast";
    EXPECT_EQ(effects(0x03ff0003).size(), 4u) << "the debris";
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineEnd);
  }
}

TEST_F(Em0dParts, AMeteorThatMeetsNoFloorEndsAfterItsFallAndOneWhoseCallerEndsAtOnce) {
  PartObject* p = meteor(0);
  ASSERT_NE(p, nullptr);
  frames_in_state(p, 0, 300);
  // With no floor the fall is cut off after twice key 0's 60 frames, which takes the meteor from
  // 2000 down to about -2000.
  EXPECT_EQ(frames_in_state(p, 1, 300), 120);
  EXPECT_EQ(p->routine, kRoutineEnd);

  for (uint8_t routine : {kRoutineEnd, kRoutineFree}) {
    // The previous pass left the caller ended, so it is set running again for the spawn and init;
    // the routine under test comes afterwards.
    caller->routine = kRoutineMain;
    PartObject* q = meteor(0);
    ASSERT_NE(q, nullptr);
    caller->routine = routine;
    part_dispatch(q);
    EXPECT_EQ(q->routine, kRoutineEnd);
  }
}

TEST_F(Em0dParts, TheGroundMarkerDarkensAsTheMeteorComesDownAndFadesOnceItLands) {
  stage();
  player->position = Vec4{1000, 10, 1000, 1};
  PartObject* p = meteor(0);
  ASSERT_NE(p, nullptr);
  frames_in_state(p, 0, 300);
  auto markers = effects(0x04ff0002);
  ASSERT_EQ(markers.size(), 1u);
  EffectInstance* m = markers[0];
  EXPECT_FLOAT_EQ(m->position.y, 12);
  std::vector<uint32_t> alphas;
  // The part moves before the effects step, so each alpha belongs to the height just reached.
  // Falling 2010 at 33.3 a frame gives about 61 entries.
  while (p->state == 1) {
    part_dispatch(p);
    effects_step();
    alphas.push_back(m->colour >> 24);
  }
  ASSERT_GT(alphas.size(), 10u);
  EXPECT_LT(alphas[0], 10u);
  // The last entry comes from the frame that landed, when the marker may already be fading, so
  // this check and the rising check below stop one short of it.
  EXPECT_GT(alphas[alphas.size() - 2], 110u) << "near full as it reaches the ground";
  for (size_t i = 1; i + 1 < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]);
  const uint32_t landed = m->colour >> 24;
  effects_step();
  EXPECT_EQ(m->colour >> 24, landed - 48);
}

TEST_F(Em0dParts, TheSmokeTrailPuffsTwiceAFrameForFortyFramesAndEndsOnceItsPuffsFade) {
  PartObject* p = meteor(0);
  ASSERT_NE(p, nullptr);
  const auto trails = effects(0x00ff0002);
  ASSERT_EQ(trails.size(), 1u);
  EffectInstance* e = trails[0];
  EXPECT_EQ(effects(0x01ff0002).size(), 8u) << "the ring of sparks";
  const auto live = [e] {
    // The instance keeps its pool as an emulated address, and a null pool counts as no puffs.
    // Entries are chained by index up to kParticleNone.
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    uint32_t n = 0;
    for (uint16_t i = pool != nullptr ? pool->active_head : kParticleNone; i != kParticleNone;
         i = particle_entry(pool, i)->next)
      ++n;
    return n;
  };
  // Ten frames at two puffs each, none of them gone yet. Only effects are stepped here; the meteor
  // itself stays where its init left it.
  effects_step(10);
  EXPECT_EQ(live(), 20u);
  // That makes 45 frames, past the 40 in which it puffs. The instance has to outlive its last
  // puffs, and is expected to go in frames 61 to 84.
  effects_step(35);
  EXPECT_EQ(effects(0x00ff0002).size(), 1u) << "its puffs still fading";
  int frames = 45;
  while (!effects(0x00ff0002).empty() && frames < 200) {
    effects_step();
    ++frames;
  }
  EXPECT_GT(frames, 60);
  EXPECT_LT(frames, 85);
}

TEST_F(Em0dParts, TheHandBoltFliesThirtyFramesOrEndsOnAWallWithItsHandsSound) {
  stage();
  // Joint 27 (the left hand) and 18 face +z; the bolt leaves along it at 80.
  for (uint32_t j : {18u, 27u})
    model_world_matrix(caller->model.get(), j)->row[3] = Vec4{0, 100, 100, 1};
  struct Case {
    uint8_t key;
    float dir_x;  // the hand's Z row
    int frames;
    uint32_t sound;
  } cases[] = {{0x80, 0, 30, 0},         {0x00, 0, 30, 0}, {0x80, 1, 8, 0x49000d02},
               {0x08, 1, 8, 0x48000d02}, {0x81, 1, 8, 0},  {0x00, 1, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    sounds_clear();
    // Both hands get the same pose, so the flight does not depend on which joint the key selects.
    // The pose must precede the first dispatch, which takes the bolt's direction from it.
    for (uint32_t j : {18u, 27u}) {
      Mat4* hand = model_world_matrix(caller->model.get(), j);
      hand->row[2] = c.dir_x != 0 ? Vec4{1, 0, 0, 0} : Vec4{0, 0, 1, 0};
    }
    PartObject* b = part_spawn(caller, kBolt, 0, 0, 0, 0);
    ASSERT_NE(b, nullptr);
    b->owner = caller;
    b->part_key = c.key;
    part_dispatch(b);
    ASSERT_EQ(b->routine, kRoutineMain);
    EXPECT_FLOAT_EQ(std::hypot(b->destination.x, b->destination.z), 80);
    EXPECT_EQ(run_out(b, 100), c.frames);
    // The sum also catches a sound from the wrong hand. Keys 0x80 and 0x08 sound on the wall while
    // 0x81 and 0x00 end there silently, so bit 0x80 alone does not decide it.
    EXPECT_EQ(sounds(0x49000d02) + sounds(0x48000d02), c.sound != 0 ? 1u : 0u);
    if (c.sound != 0) {
      EXPECT_EQ(sounds(c.sound), 1u);
    }
    if (c.dir_x != 0) {
      EXPECT_FLOAT_EQ(b->position.x, parttest::kWallX);
    }
  }
}

TEST_F(Em0dParts, AHandBoltEndsOnceItStruck) {
  PartObject* b = part_spawn(caller, kBolt, 0, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  b->owner = caller;
  part_dispatch(b);
  part_dispatch(b);
  EXPECT_EQ(b->attack.damage, 150);
  // The hit count is set directly, with nothing really struck; the bolt must end on the next
  // dispatch, long before its 30 frames are up.
  b->hits_dealt = 1;
  part_dispatch(b);
  EXPECT_EQ(b->routine, kRoutineEnd);
}

// Key 0 opens on 0x80000000 and key 1 on 0x8000000; the other one's bit leaves the volume shut.
// Damage depends on both action and area: action 7 gives 280 in area 0x101 but 400 in 0xd05.
TEST_F(Em0dParts, TheHandVolumesStrikeByTheirMaskWithTheCallersActionRow) {
  struct Case {
    uint16_t area;
    uint8_t key;
    uint32_t keys;
    uint8_t action;
    bool open;
    int32_t damage;
  } cases[] = {{0x101, 0, 0x80000000, 0, true, 220}, {0x101, 0, 0x8000000, 0, false, 0},
               {0x101, 1, 0x8000000, 7, true, 280},  {0xd05, 1, 0x8000000, 7, true, 400},
               {0xd05, 0, 0x80000000, 9, true, 280}, {0x101, 1, 0x80000000, 2, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area << " key " << int(c.key));
    g_AreaState.area = c.area;
    PartObject* h = attach(caller, kHands);
    ASSERT_NE(h, nullptr);
    h->part_key = c.key;
    part_dispatch(h);
    const parttest::PartFrame f = frame(h, {c.keys, c.action});
    EXPECT_EQ(f.active != 0, c.open);
    if (c.open) {
      EXPECT_EQ(f.damage, c.damage);
    }
    // Removal goes by owner, kind and key, so the key has to match the one set above.
    part_remove(caller, kHands, c.key);
  }
  PartObject* h = attach(caller, kHands);
  ASSERT_NE(h, nullptr);
  part_dispatch(h);
  caller->routine = kRoutineEnd;
  part_dispatch(h);
  EXPECT_EQ(h->routine, kRoutineEnd);
}

}  // namespace
