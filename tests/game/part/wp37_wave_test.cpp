// The sword wave: its form by the charge level, its flight and spin with the cutting direction
// they give, and its end at a wall or when its life runs out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "../object/collision_probe_world.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect2/attack_waves.h"
#include "game/object/hit_volume.h"
#include "game/part/wp37_wave.h"
#include "part_world.h"

namespace {

// The charge hook is a lambda without captures, so the level reaches it through this variable. It
// outlives a test, and SetUp therefore resets it.
int32_t g_charge = 0;
// Not a multiple of the slowest wave's speed of 30, so the wave crosses the wall in mid-step.
constexpr float kWallX = 400.0f;

// Launches waves from a player at the origin facing +x, so travel along x equals the speed. The
// first part_dispatch of a wave is its set-up, and each later one is a frame of flight; the cases
// count their frames from there.
class SwordWave : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    ::PartWorld w{};
    w.owner_charge_level = [](GameObject*) { return g_charge; };
    part_world_install(w);
    g_charge = 0;
    // The slots are global, and a wave writes its source, mode and reach into the player's one, so
    // old values must not reach a new test.
    for (uint32_t i = 0; i < kAttackWaveSlots; ++i) attack_wave_slots()[i] = AttackWaveSlot{};
    // The effect pool and the data of the wave's effects (banks 2 and 7).
    g_System.resident_top = 0x1000000;
    effect_pool_build(128);
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(8, {fixture::EffectFrame{0, 250}}));
    for (uint8_t bank : {2, 7}) {
      // The data is registered by address and blob dies with SetUp, hence the copy into console
      // memory.
      auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(at, blob.data(), blob.size());
      effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
    }
    player->position = Vec4{0, 0, 0, 1};
    player->angles.y = 0x400;  // toward +x
  }
  void TearDown() override {
    // A wall loaded by one case would otherwise stand in the way of the next one's wave.
    collision_world_reset();
    PartWorld::TearDown();
  }
  // A wall across the way at x = at.
  static void wall(float at) {
    fixture::CollisionChunkSpec spec;
    probetest::add_wall_x(spec, at, -1024, 1024, -500, 500, 0x10000);
    probetest::load_chunk(spec);
    ASSERT_NE(collision_world(), nullptr);
  }
  // The family-21 effects of kind `kind` in the pool.
  static uint32_t effects_of(uint8_t kind) {
    // Bits 16 to 23 of an id are the family and bits 24 to 31 the kind, so a wall-hit burst, kind
    // 4 of family 21, has 0x0415 in its upper half.
    uint32_t n = 0;
    for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += uint8_t(e->id >> 16) == 21 && uint8_t(e->id >> 24) == kind;
    return n;
  }
  // The owner's sword (a part of kind 2, key 0) with its blade tip at `tip`.
  PartObject* sword_with_tip(const Vec4& tip) {
    // Node and object share one block, the object directly behind its node, which is why the part
    // is constructed at node + 1.
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(PartObject), 16));
    if (node == nullptr) return nullptr;
    auto* s = new (node + 1) PartObject();
    node->object = s;
    s->alive = 1;
    s->class_id = 4;
    s->kind = 2;
    s->routine = kRoutineMain;
    s->model = posed_model(1);
    emu::to_ptr<Mat4>(s->model->world)->row[3] = tip;
    Vec4* edge = emu::console_static<Vec4>(2);
    edge[0] = edge[1] = Vec4{0, 0, 0, 1};
    s->trail_points = edge;
    player->children[0] = s;
    return s;
  }
  static SwordWaveWork* work(PartObject* p) {
    return reinterpret_cast<SwordWaveWork*>(p->extra_work.get());
  }
  // The charge is stored before the spawn so that the wave finds it whenever it asks the hook.
  // Without an aim point the wave flies level along the owner's yaw.
  PartObject* launch(int32_t charge, int32_t form_flag, const Vec4* aim = nullptr) {
    g_charge = charge;
    return static_cast<PartObject*>(wp37_spawn(player, aim, form_flag));
  }
};

// The flag matters at charge 2, where it chooses between modes 2 and 3, which spin in opposite
// directions. Charge 0 stays mode 0 even with the flag set, and charge 3 without it gives the same
// form as charge 2.
TEST_F(SwordWave, TheChargeLevelAndFormFlagPickTheForm) {
  struct Case {
    int32_t charge, flag;
    uint8_t mode;
    int16_t roll, turn;
    int32_t damage;
    float speed, reach;
  } cases[] = {{0, 1, 0, 0, -16, 550, 30, 150},
               {1, 0, 1, 0, -16, 550, 35, 240},
               {2, 0, 2, 64, 12, 50, 40, 300},
               {2, 1, 3, -64, -12, 500, 40, 300},
               {3, 0, 2, 64, 12, 50, 40, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "charge " << c.charge << " flag " << c.flag);
    PartObject* p = launch(c.charge, c.flag);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hit_attr, 0x210200u);
    ASSERT_EQ(p->hit_volume_count, 3u);
    part_dispatch(p);
    ASSERT_EQ(p->routine, kRoutineMain);
    EXPECT_EQ(work(p)->mode, c.mode);
    EXPECT_EQ(p->angles.z, c.roll);
    EXPECT_EQ(p->attack.damage, c.damage);
    // The attack rows follow the mode in order, from 0x27 for mode 0 to 0x2a for mode 3.
    EXPECT_EQ(p->attack.id & 0xff, 0x27u + c.mode);
    // Read after the set-up, so the difference below is exactly one frame of flight.
    const float x0 = p->position.x;
    part_dispatch(p);
    EXPECT_EQ(p->angles.z, int16_t(c.roll + c.turn));
    EXPECT_NEAR(p->position.x - x0, c.speed, 1e-3);
    EXPECT_EQ(active_mask(p), 7u);
    const AttackWaveSlot& s = attack_wave_slots()[kAttackWaveSlotPlayer];
    EXPECT_EQ(s.source, 5);
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_FLOAT_EQ(s.reach, c.reach);
    obj_destroy(p);
    obj_remove_marked_all();
  }
}

TEST_F(SwordWave, TheCuttingDirectionFollowsTheRollAsTheWaveSpins) {
  // Mode 2 starts at roll 64 (octant 0) and gains 12 a frame: octant 1 from roll 256 on, on
  // its 17th frame of flight.
  PartObject* p = launch(2, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(p->attack.direction, 6u);
  for (int f = 1; f <= 16; ++f) {
    part_dispatch(p);
    // After f frames the roll is 64 + 12 * f: 244 at f = 15, still direction 6, and 256 at f = 16,
    // where it becomes 3.
    EXPECT_EQ(p->attack.direction, f < 16 ? 6u : 3u) << "frame " << f << " roll " << p->angles.z;
  }
}

TEST_F(SwordWave, ItFliesNinetyFramesAndLeavesItsAfterimagesOnTheWay) {
  PartObject* p = launch(0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(effects_of(0), 1u) << "the wave effect";
  int frames = 0;
  while (p->routine == kRoutineMain && frames < 200) {
    part_dispatch(p);
    ++frames;
    // Checks both sides of the first interval: none after four frames, one after the fifth.
    if (frames == 4 || frames == 5) EXPECT_EQ(effects_of(1), frames == 5 ? 1u : 0u) << frames;
  }
  EXPECT_EQ(frames, 90);
  // At one per five frames the fifth is left by frame 25, and the remaining 65 frames add no more.
  // The loop does not step the effects, so the count is the total made.
  EXPECT_EQ(effects_of(1), 5u) << "one afterimage each five frames, five in all";
}

TEST_F(SwordWave, AWaveLaunchedIntoAWallDiesOnItsFirstFrame) {
  wall(20);  // between the owner's joint 0 (its position) and the blade tip it starts at
  player->model = posed_model(1);
  // Joint 0 at x = 0 and the tip at x = 60 are at the same height, so the line between them
  // crosses the wall at x = 20.
  emu::to_ptr<Mat4>(player->model->world)->row[3] = Vec4{0, 50, 0, 1};
  PartObject* blade = sword_with_tip(Vec4{60, 50, 0, 1});
  ASSERT_NE(blade, nullptr);
  PartObject* p = launch(0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  // The check comes within the set-up, before the wave effect is made, so the wave ends with a
  // burst and no effect of kind 0.
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(effects_of(4), 1u) << "one wall-hit burst";
  EXPECT_EQ(effects_of(0), 0u) << "no wave effect";
}

TEST_F(SwordWave, AWallAheadEndsItsFlightAndAWallBesideOnlyStrikesSparks) {
  wall(kWallX);
  PartObject* p = launch(0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  int frames = 0;
  while (p->routine == kRoutineMain && frames < 100) {
    part_dispatch(p);
    ++frames;
  }
  EXPECT_EQ(p->routine, kRoutineEnd);
  // 400 / 30 is cut to 13, which leaves the wave at 390, short of the wall; the 14th frame would
  // take it to 420 and meets the wall.
  EXPECT_EQ(frames, int(kWallX / 30) + 1);
  EXPECT_EQ(effects_of(4), 1u);
  // Flying along the wall, its right edge (reach 150) scrapes it on every odd frame.
  collision_world_reset();
  fixture::CollisionChunkSpec spec;
  // A wall in the plane z = 100 beside the way, where the wave's first side point reaches.
  const int16_t b = 0;
  spec.vertices = {{-1024, -500, 100}, {1024, 500, 100}, {-1024, 500, 100}, {1024, -500, 100}};
  // Two triangles sharing the diagonal from vertex 0 to vertex 1 make up the rectangle.
  spec.triangles = {probetest::tri(b, b + 1, b + 2, 0x10000),
                    probetest::tri(b, b + 3, b + 1, 0x10000)};
  probetest::load_chunk(spec);
  // Removes what the first wave left, above all its wall-hit burst, which would spoil the zero
  // count at the end.
  effect_kill_mask(~0u);
  PartObject* q = launch(0, 0);
  ASSERT_NE(q, nullptr);
  part_dispatch(q);
  // Of these ten frames 1, 3, 5, 7 and 9 are odd, which gives the five sparks. The wave's centre
  // never meets the wall, so it keeps flying.
  for (int f = 0; f < 10; ++f) part_dispatch(q);
  EXPECT_EQ(q->routine, kRoutineMain);
  EXPECT_EQ(effects_of(5), 5u) << "sparks on the five odd frames";
  EXPECT_EQ(effects_of(4), 0u);
}

TEST_F(SwordWave, AnAimedWavePitchesTowardThePointButNoMoreThanAQuarterTurnAndAHalf) {
  const Vec4 above{100, 100, 0, 1};
  PartObject* p = launch(0, 0, &above);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  const Vec4 start = p->position;
  part_dispatch(p);
  // The point is as far above the player as it is ahead, so climb and advance per frame should
  // match.
  EXPECT_NEAR(p->position.y - start.y, (p->position.x - start.x), 0.2) << "45 degrees up";
  EXPECT_GT(p->position.y, start.y);
  const Vec4 straight_up{0.001f, 1000, 0, 1};
  PartObject* q = launch(0, 0, &straight_up);
  ASSERT_NE(q, nullptr);
  part_dispatch(q);
  // The point is almost overhead, which would ask for a pitch near 1024, a quarter of the 4096
  // units in a turn. It is held at 512, or 45 degrees.
  EXPECT_EQ(std::abs(q->angles.x), 512);
}

}  // namespace
