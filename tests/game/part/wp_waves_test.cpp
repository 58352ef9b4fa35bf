// The sword's wave attacks: the ground wave that runs along the floor until a wall or its life
// ends, the whirlwind that grows and spins at the owner's feet, and the attack-wave slot each
// keeps for its side.
#include <gtest/gtest.h>

#include "../object/collision_probe_world.h"
#include "game/effect2/attack_waves.h"
#include "game/object/hit_volume.h"
#include "game/part/wp_waves.h"
#include "part_world.h"

namespace {

constexpr float kWallX = 290.0f;

class Waves : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    for (uint32_t i = 0; i < kAttackWaveSlots; ++i) attack_wave_slots()[i] = AttackWaveSlot{};
    player->position = Vec4{100, 0, 100, 1};
  }
  void TearDown() override {
    collision_world_reset();
    PartWorld::TearDown();
  }
  // A floor at height 0 over the grid and a wall across it at x = kWallX.
  void stage() {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 2048, 0);
    probetest::add_wall_x(spec, kWallX, 0, 2048, -100, 500, 0x10000);
    probetest::load_chunk(spec);
    ASSERT_NE(collision_world(), nullptr);
  }
  // Dispatches p until it leaves its main routine or `limit` frames have run; the frames run.
  static int run_out(PartObject* p, int limit) {
    int n = 0;
    while (p->routine == kRoutineMain && n < limit) {
      part_dispatch(p);
      ++n;
    }
    return n;
  }
};

TEST_F(Waves, GroundWaveRunsAlongItsYawOnTheFloorForItsLife) {
  stage();
  auto* p = static_cast<PartObject*>(wp09_spawn(player, 0x800));  // toward -z
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->hit_attr, 0x210200u);
  part_dispatch(p);
  ASSERT_EQ(p->routine, kRoutineMain);
  EXPECT_FLOAT_EQ(p->position.y, 5.0f);
  EXPECT_EQ(p->attack.damage, 1100);
  part_dispatch(p);
  EXPECT_NEAR(p->position.z, 60.0f, 1e-3);
  EXPECT_NEAR(p->position.x, 100.0f, 1e-3);
  EXPECT_EQ(active_mask(p), 1u);
  const AttackWaveSlot& s = attack_wave_slots()[kAttackWaveSlotPlayer];
  EXPECT_EQ(s.source, 1);
  EXPECT_FLOAT_EQ(s.reach, 50.0f);
  EXPECT_NEAR(s.position.z, 60.0f, 1e-3);
  // Past the floor's edge it keeps the last floor's height, and its 64th frame ends it.
  EXPECT_EQ(1 + run_out(p, 100), 64);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_NEAR(p->position.y, 5.0f, 1e-3);
}

TEST_F(Waves, GroundWaveEndsAtTheFirstWallAndNeverMovesWhenLaunchedIntoOne) {
  stage();
  struct Case {
    const char* name;
    float joint_x;    // where the owner's joint 0 (the wave's start) stands
    int main_frames;  // frames of its main routine before it ends
  } cases[] = {{"wall ahead", 100, 5}, {"start behind the wall", kWallX + 30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->model = posed_model(1);
    emu::to_ptr<Mat4>(player->model->world)->row[3] = Vec4{c.joint_x, 0, 100, 1};
    auto* p = static_cast<PartObject*>(wp09_spawn(player, 0x400));  // toward +x
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    EXPECT_EQ(run_out(p, 100), c.main_frames);
    EXPECT_EQ(p->routine, kRoutineEnd);
    EXPECT_LE(p->position.x, kWallX + 31);
    if (c.main_frames == 0) {
      EXPECT_NEAR(p->position.x, c.joint_x, 1e-3);
    }
  }
}

TEST_F(Waves, WhirlwindGrowsForTenFramesThenSpinsSixtyEightMore) {
  auto* p = static_cast<PartObject*>(wp0a_spawn(player, 0x123));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->hit_volume_count, 6u);
  part_dispatch(p);
  EXPECT_EQ(p->angles.y, 0);
  EXPECT_EQ(p->attack.damage, 160);
  EXPECT_FLOAT_EQ(p->hit_volumes[0]->start_radius, 90.0f);
  for (int i = 1; i <= 10; ++i) {
    part_dispatch(p);
    EXPECT_EQ(p->state, i == 10 ? 1 : 0) << "frame " << i;
  }
  EXPECT_FLOAT_EQ(p->hit_volumes[0]->start_radius, 180.0f);
  EXPECT_FLOAT_EQ(p->hit_volumes[5]->end_radius, 220.0f);
  EXPECT_EQ(p->angles.y, 10 * 256);
  EXPECT_EQ(active_mask(p), 0x3fu);
  const AttackWaveSlot& s = attack_wave_slots()[kAttackWaveSlotPlayer];
  EXPECT_EQ(s.source, 2);
  EXPECT_EQ(s.yaw, 50);
  EXPECT_FLOAT_EQ(s.reach, 290.0f);
  EXPECT_EQ(run_out(p, 100), 68);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(Waves, TheCompanionsWavesWriteTheSecondSlotAndTheirOwnSide) {
  GameObject* twin = actor(1);
  ASSERT_NE(twin, nullptr);
  twin->position = Vec4{400, 0, 700, 1};
  struct Case {
    const char* name;
    GameObject* (*spawn)(GameObject*, int32_t);
    bool companion;
  } cases[] = {{"ground wave, player", wp09_spawn, false},
               {"ground wave, companion", wp09_spawn, true},
               {"whirlwind, player", wp0a_spawn, false},
               {"whirlwind, companion", wp0a_spawn, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t i = 0; i < kAttackWaveSlots; ++i) attack_wave_slots()[i] = AttackWaveSlot{};
    GameObject* owner = c.companion ? twin : player;
    auto* p = static_cast<PartObject*>(c.spawn(owner, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hit_attr, c.companion ? 0x20200u : 0x210200u);
    part_dispatch(p);
    part_dispatch(p);
    const uint32_t mine = c.companion ? kAttackWaveSlotCompanion : kAttackWaveSlotPlayer;
    EXPECT_NE(attack_wave_slots()[mine].source, 0);
    EXPECT_NEAR(attack_wave_slots()[mine].position.x, owner->position.x, 41.0f);
    EXPECT_EQ(attack_wave_slots()[1 - mine].source, 0);
  }
}

TEST_F(Waves, AWaveWhoseOwnerIsGoneEndsOnItsFirstFrame) {
  GameObject* twin = actor(1);
  ASSERT_NE(twin, nullptr);
  auto* p = static_cast<PartObject*>(wp0a_spawn(twin, 0));
  ASSERT_NE(p, nullptr);
  twin->kind = uint8_t(twin->kind + 1);  // its record now holds another object
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(active_mask(p), 0u);
}

}  // namespace
