// The arena boss's thrown blade as the program's kind table steps it: its approach, wait and
// launch, its homing turn, its end on time, on the floor and on a blow, the push off its thrower,
// and the glows that follow it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../object/collision_probe_world.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/part/wp97_blade.h"
#include "game/record/game_record.h"
#include "part_world.h"

namespace {

constexpr uint8_t kPlayerStunned = 19;  // a player state of class 7
constexpr uint8_t kPlayerDown = 11;     // class 8

float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// The cosine is the dot product over both lengths, so neither vector may be zero. Rounding can
// carry the quotient of parallel vectors just past 1, where acos gives NaN, hence the clamp. fmin
// and fmax also drop a NaN operand, so a NaN vector reads as angle 0 here; callers compare lengths
// as well.
float angle_between(const Vec4& a, const Vec4& b) {
  const float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (length(a) * length(b));
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}
// Reads the object's extra work bytes as BladeWork, so it must be given a blade, not the thrower
// or the player.
BladeWork* work(GameObject* p) { return reinterpret_cast<BladeWork*>(p->extra_work.get()); }

// Holds a world with a thrower and a player but no floor. Tests drive one blade by hand through
// part_dispatch, and effects move just when a test calls wp97_fx_update. Hits are written into the
// blade's counters instead of coming from a collision pass.
class Wp97 : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    // The record is shared with other tests, so its difficulty is kept before the overwrite and
    // put back in TearDown.
    difficulty = game_record().difficulty;
    game_record().difficulty = 1;
    g_System.resident_top = 0x1000000;
    effect_pool_build(256);
    // Banks 2 and 26 of the family's data in emptied tables, as an area's start lays them.
    effect_tables_reset();
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(24, {fixture::EffectFrame{0, 200}}));
    // Registration takes an emulated address, and the vector dies with SetUp, so the bytes are
    // copied into console memory first.
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    for (uint8_t bank : {2, 26})
      for (uint8_t entry = 0; entry < 2; ++entry)
        effect_register_data(emu::to_addr(at), bank, entry, uint32_t(blob.size()));
    thrower = make(2, 0x1d);
    ASSERT_NE(thrower, nullptr);
    thrower->position = Vec4{1000, 300, 1000, 1};
    // The player differs from the thrower in z alone, 800 ahead, so expected directions and aim
    // points keep x at 1000.
    player->position = Vec4{1000, 300, 1800, 1};
    player->state = 0;
  }
  void TearDown() override {
    game_record().difficulty = difficulty;
    collision_world_reset();
    PartWorld::TearDown();
  }
  // A blade with its first frame run.
  PartObject* blade(const Vec4& goal, uint16_t wait) {
    auto* p = static_cast<PartObject*>(wp97_throw(thrower, goal, wait));
    // EXPECT, because gtest's ASSERT macros need a function returning void. Callers repeat the
    // null check with ASSERT_NE.
    EXPECT_NE(p, nullptr);
    if (p != nullptr) part_dispatch(p);
    return p;
  }
  // Clearing the flags first means that whatever a test reads afterwards was raised by this frame
  // alone. The hit counters are not cleared.
  static void step(PartObject* p) {
    p->frame_flags = 0;
    part_dispatch(p);
  }
  // Frames until the blade reaches the state (at most n); -1 when it does not.
  static int until_state(PartObject* p, uint8_t state, int n = 400) {
    // The state is tested after each step, so the count starts at 1 and the blade is left on the
    // very frame that reached the state, with that frame's flags still set.
    for (int f = 1; f <= n; ++f) {
      step(p);
      if (p->state == state) return f;
    }
    return -1;
  }
  // A blade launched high above the thrower, with the frame of its launch run.
  PartObject* launched(const Vec4& goal) {
    PartObject* p = blade(goal, 0);
    if (p == nullptr) return nullptr;
    EXPECT_GT(until_state(p, 2), 0);
    return p;
  }
  // Counts active instances with exactly this id. Effects left by earlier cases of a test count
  // too, so such tests compare with a count taken beforehand.
  static uint32_t effects(uint32_t id) {
    uint32_t n = 0;
    for (const EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr;
         i = i->next.get())
      n += i->id == id;
    return n;
  }

  GameObject* thrower = nullptr;
  uint8_t difficulty = 1;
};

TEST_F(Wp97, AWaitOfZeroLaunchesOnTheFrameAfterTheArrival) {
  for (uint16_t wait : {0, 3}) {
    SCOPED_TRACE(wait);
    PartObject* p = blade(Vec4{1000, 600, 1200, 1}, wait);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hit_volumes[2]->active, 1) << "it can be struck from its first frame";
    EXPECT_EQ(p->hit_volumes[0]->active, 0);
    ASSERT_GT(until_state(p, 1), 0);
    EXPECT_EQ(p->frame_flags & kBladeLaunched, 0u) << "not on the arrival frame";
    EXPECT_EQ(p->hit_volumes[0]->active, 1) << "its strike volume is on once it has arrived";
    // With a wait of 3, three steps stay in state 1 and the fourth launches; with 0 the loop is
    // skipped and the first step launches.
    for (uint16_t f = 0; f < wait; ++f) {
      step(p);
      EXPECT_EQ(p->state, 1);
    }
    step(p);
    EXPECT_EQ(p->state, 2);
    EXPECT_NE(p->frame_flags & kBladeLaunched, 0u);
    // Up and toward the player (straight down +z from here) at 5.
    const Vec4& v = p->destination;
    // After the launch, destination holds the velocity. Twice as much up as forward at speed 5
    // gives about (0, 4.47, 2.24).
    EXPECT_NEAR(length(v), 5.0f, 1e-3f);
    EXPECT_NEAR(v.y, 2.0f * v.z, 0.05f);
    EXPECT_NEAR(v.x, 0.0f, 0.05f);
  }
}

TEST_F(Wp97, ABladeThatMeetsNothingEnds180FramesAfterItsLaunch) {
  PartObject* p = launched(Vec4{1000, 900, 1300, 1});
  ASSERT_NE(p, nullptr);
  int frames = 0;
  // launched() has already run the launch frame, so counting starts on the one after it. The cap
  // of 400 keeps a blade that never ends from hanging the test.
  while (p->routine == kRoutineMain && frames < 400) {
    step(p);
    ++frames;
  }
  EXPECT_EQ(frames, 180);
  EXPECT_EQ(active_volumes(p), 0u);
}

// The expected limit is atan(1 / speed): about 0.029 radians at 35 and 0.197 at 5, so a slow blade
// turns more sharply. For the point at (5, 0, 500) the remaining angle is 0.01, below the limit,
// and the whole of it is turned. A point at zero distance gives no direction, and the velocity
// must come through unchanged.
TEST_F(Wp97, TheSteerTurnsAtMostItsLimitAndNotAtAllOnTarget) {
  const Vec4 at{0, 0, 0, 1};
  struct Case {
    const char* what;
    Vec4 vel, point;
    float turn;  // radians expected
  } cases[] = {
      {"straight at the point", {0, 0, 35, 0}, {0, 0, 500, 1}, 0.0f},
      {"on the point itself", {0, 0, 35, 0}, {0, 0, 0, 1}, 0.0f},
      {"point to the side: the top speed's limit",
       {0, 0, 35, 0},
       {500, 0, 0, 1},
       std::atan2(1.0f, 35.0f)},
      {"point behind: the same limit", {0, 0, 35, 0}, {0, 0, -500, 1}, std::atan2(1.0f, 35.0f)},
      {"slow: a wider turn", {0, 0, 5, 0}, {500, 0, 0, 1}, std::atan2(1.0f, 5.0f)},
      {"nearly there: only what is left", {0, 0, 35, 0}, {5, 0, 500, 1}, std::atan2(5.0f, 500.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vec4 v = c.vel;
    wp97_steer(at, c.point, v, 1.0f);
    EXPECT_NEAR(length(v), length(c.vel), 1e-3f) << "the speed stays";
    // This compares the size of the turn, not its side, which is why a signed check follows the
    // loop. Float acos is coarse near 1, so the tolerance is about a tenth of the smaller limit.
    EXPECT_NEAR(angle_between(v, c.vel), c.turn, 0.003f);
  }
  // The turn goes toward the point.
  Vec4 v{0, 0, 35, 0};
  wp97_steer(at, Vec4{500, 0, 0, 1}, v, 1.0f);
  EXPECT_GT(v.x, 0.0f);
}

TEST_F(Wp97, AtLowDifficultiesItAimsShortOfAStunnedOrDownedPlayer) {
  struct Case {
    uint8_t difficulty, player_state;
    float short_by;
    int16_t track;
  } cases[] = {{0, kPlayerStunned, 100, 14},
               {1, kPlayerDown, 100, 17},
               {0, 0, 0, 14},
               {2, kPlayerStunned, 0, 18},
               {3, kPlayerDown, 0, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.difficulty) << " state " << int(c.player_state));
    // Difficulty and player state are set before the launch, since the tracking count is already
    // checked on the launch frame.
    game_record().difficulty = c.difficulty;
    player->state = c.player_state;
    // The previous case left the player at x 1500, so the position is laid afresh.
    player->position = Vec4{1000, 300, 1800, 1};
    PartObject* p = launched(Vec4{1000, 900, 1300, 1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(work(p)->timer1, c.track);
    step(p);
    const Vec4 h = work(p)->home_point;
    EXPECT_NEAR(h.x, 1000.0f, 0.01f);
    EXPECT_NEAR(h.y, 300.0f, 0.01f) << "the height is the player's";
    // Short means nearer the thrower's side: 1800 - 100 = 1700 for a stunned or downed player at
    // difficulty 0 or 1, and the full 1800 otherwise.
    EXPECT_NEAR(h.z, 1800.0f - c.short_by, 0.01f);
    // It follows the player only for its tracking frames.
    for (int f = 1; f < c.track; ++f) step(p);
    // The step before the checks was the first tracking frame and the loop ran the rest, 1 + 13
    // for a count of 14. A move made now must leave the home point where it was.
    player->position.x = 1500;
    step(p);
    EXPECT_NEAR(work(p)->home_point.x, 1000.0f, 0.01f);
  }
}

TEST_F(Wp97, ItIsPushedOutTo80FromItsThrowerOnTheGround) {
  PartObject* p = launched(Vec4{1000, 900, 1300, 1});
  ASSERT_NE(p, nullptr);
  // Straight down onto the thrower, slowly: each frame ends 80 away from it across the ground.
  p->position = Vec4{1030, 600, 1000, 1};
  p->destination = Vec4{0, -5, 0, 0};
  // With no tracking frames left, the home point written next is not replaced by the player's
  // position.
  work(p)->timer1 = 0;
  work(p)->home_point = Vec4{1000, 300, 1000, 1};
  step(p);
  // The blade starts 30 from the thrower along +x, and the push keeps that direction while
  // stretching the distance to 80: 1000 + 80 = 1080.
  EXPECT_NEAR(p->position.x, 1080.0f, 0.05f);
  EXPECT_NEAR(p->position.z, 1000.0f, 0.05f);
  EXPECT_LT(p->position.y, 600.0f) << "the height is its own";
  // Far enough off: nothing is pushed.
  p->position = Vec4{1200, 600, 1000, 1};
  step(p);
  // A loose bound, as homing may still shift x a little from 1200; a push to 80 would have given
  // 1080.
  EXPECT_GT(p->position.x, 1100.0f);
}

TEST_F(Wp97, AFloorHitSnapsOnTheFloorAndStrikesWithTheColumnFor20Frames) {
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 2048, 305.0f);
  probetest::load_chunk(spec);
  ASSERT_NE(collision_world(), nullptr);
  PartObject* p = launched(Vec4{1000, 900, 1300, 1});
  ASSERT_NE(p, nullptr);
  // From 320 a fall of 30 would end at 290, so this single step crosses the floor at 305.
  p->position = Vec4{1000, 320, 1500, 1};
  p->destination = Vec4{0, -30, 0, 0};
  work(p)->timer1 = 0;
  // The home point lies straight below, so steering has no reason to bend the fall.
  work(p)->home_point = Vec4{1000, 0, 1500, 1};
  step(p);
  EXPECT_NE(p->frame_flags & kBladeFloor, 0u);
  EXPECT_NEAR(p->position.y, 305.0f, 0.5f);
  EXPECT_EQ(effects(0x04ff011a), 1u) << "the floor column";
  step(p);
  EXPECT_EQ(active_mask(p), 0x2u) << "only the column volume";
  EXPECT_EQ(p->attack.id & 0xff, 1u);
  EXPECT_EQ(p->attack.damage, 240);
  // The count starts after the floor frame and the step that showed the column. That step and the
  // next 19 leave the blade in its main routine, and the 20th ends it.
  int frames = 0;
  while (p->routine == kRoutineMain && frames < 100) {
    step(p);
    ++frames;
  }
  EXPECT_EQ(frames, 20);
}

TEST_F(Wp97, StrikesAndBlowsReportTheirBitAndLinger30Frames) {
  struct Case {
    const char* what;
    bool launch;
    uint8_t dealt, taken;
    uint32_t bit;
    uint16_t least, most;  // the burst's particles
    bool along_heading;    // else back along the flight
  } cases[] = {{"struck something while homing", true, 1, 0, kBladeStruck, 112, 127, false},
               {"struck something before the launch", false, 1, 0, kBladeStopped, 64, 71, true},
               {"struck by a blow while homing", true, 0, 1, kBladeStopped, 64, 71, false},
               {"struck by a blow before the launch", false, 0, 1, kBladeStopped, 64, 71, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p =
        c.launch ? launched(Vec4{1000, 900, 1300, 1}) : blade(Vec4{1000, 900, 1300, 1}, 50);
    ASSERT_NE(p, nullptr);
    // A blade before its launch needs a further frame to be moving; the flight direction checked
    // below must not be zero.
    if (!c.launch) step(p);  // on its way to its goal
    ASSERT_GT(length(p->destination), 1.0f);
    const uint32_t bursts = effects(0x02ff011a);
    // Velocity and heading are copied before the hit, because the step that handles it may change
    // both.
    const Vec4 flight = p->destination;
    const int16_t heading = p->angles.y;
    p->hits_dealt = c.dealt;
    p->hits_taken = c.taken;
    step(p);
    // The low three flag bits must equal the expected one exactly, so a second report in the same
    // frame fails too.
    EXPECT_EQ(p->frame_flags & 0x7u, c.bit);
    EXPECT_EQ(active_volumes(p), 0u);
    ASSERT_EQ(effects(0x02ff011a), bursts + 1);
    EffectInstance* burst = nullptr;
    // The walk keeps the last match, so it counts on a new burst standing behind those of earlier
    // cases.
    for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
      if (i->id == 0x02ff011a) burst = i;
    const Vec4 d = burst->velocity;
    if (c.along_heading) {
      EXPECT_NEAR(d.x, calc_sin(heading), 1e-4f);
      EXPECT_NEAR(d.z, calc_cos(heading), 1e-4f);
    } else {
      // For a unit direction, the dot product equals minus the flight's length just when it points
      // straight back along the flight.
      EXPECT_NEAR(d.x * flight.x + d.y * flight.y + d.z * flight.z, -length(flight), 1e-3f);
    }
    wp97_fx_update(burst);
    const auto* pool = emu::to_ptr<ParticlePool>(burst->buffer);
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(pool->count, c.least);
    EXPECT_LE(pool->count, c.most);
    // Cleared so that the remaining frames are not taken for new hits.
    p->hits_dealt = p->hits_taken = 0;
    // Starts at 1 because the step that reported the hit is the first of the 30.
    int frames = 1;
    while (p->routine == kRoutineMain && frames < 100) {
      step(p);
      ++frames;
    }
    EXPECT_EQ(frames, 30);
  }
}

TEST_F(Wp97, ItsGlowsFollowItAndGoWhenItReportsAHit) {
  PartObject* p = blade(Vec4{1000, 600, 1200, 1}, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(effects(0x00ff001a), 1u);
  EXPECT_EQ(effects(0x00ff0002), 1u);
  auto update_all = [] {
    for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr;) {
      EffectInstance* next = i->next.get();
      wp97_fx_update(i);
      // The successor is read before the update; after a kill the walk goes on from what
      // effect_kill returns instead.
      i = (i->flags & kEffectKillAfter) ? effect_kill(i) : next;
    }
  };
  ASSERT_GT(until_state(p, 1), 0);
  update_all();
  step(p);  // the launch
  update_all();
  EXPECT_EQ(effects(0x01ff011a), 1u) << "the trail starts with the launch";
  for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
    if (i->id == 0x00ff001a) {
      EXPECT_FLOAT_EQ(i->position.z, p->position.z);
    }
  p->hits_dealt = 1;
  step(p);
  // The effects are updated before any further step, which would clear the flags that report the
  // hit.
  update_all();
  EXPECT_EQ(effects(0x00ff001a) + effects(0x00ff0002), 0u);
}

}  // namespace
