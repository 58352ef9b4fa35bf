// The ring of shock pillars: who raises it, the frames it waits and places its pillars in, the
// life of each pillar and the end once the last is down.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../object/collision_probe_world.h"
#include "game/effect2/attack_waves.h"
#include "game/effect2/effect2_world.h"
#include "game/object/hit_volume.h"
#include "game/part/wp08_ring.h"
#include "part_world.h"

namespace {

// Raises the ring with wp08_spawn and steps it with part_dispatch: one frame of init, one of
// waiting, one that turns on volume 0, then seven that place a pillar each, and a run-out until
// the routine ends. The second argument of wp08_spawn selects the owner, 0 for the player and 1
// for the class-1 object. While it runs, the ring writes its owner's attack wave slot and reads
// the ground from the collision world, both shared between cases, so SetUp clears the slots and
// TearDown drops the world.
class Ring : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    // With the slots cleared, a reach of 0 later means that the ring has not written there.
    for (uint32_t i = 0; i < kAttackWaveSlots; ++i) attack_wave_slots()[i] = AttackWaveSlot{};
    player->position = Vec4{0, 0, 0, 1};
  }
  void TearDown() override {
    collision_world_reset();
    PartWorld::TearDown();
  }
  static RingWork* work(PartObject* p) { return reinterpret_cast<RingWork*>(p->extra_work.get()); }
};

TEST_F(Ring, ThePlayerOrTheFirstCompanionRaisesIt) {
  GameObject* struck = actor(2);
  ASSERT_NE(struck, nullptr);
  struck->angles.y = 0x345;
  // The spawn yields null when the owner asked for does not exist, so this is tried before the
  // class-1 actor is made.
  EXPECT_EQ(wp08_spawn(struck, 1), nullptr) << "no class-1 object yet";
  auto* mine = static_cast<PartObject*>(wp08_spawn(struck, 0));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->hit_attr, 0x210200u);
  EXPECT_EQ(mine->angles.y, 0x345) << "the struck object's heading";
  EXPECT_EQ(wp08_source(mine), struck);
  ASSERT_NE(effect2_world().part_target, nullptr);
  EXPECT_EQ(effect2_world().part_target(mine), struck) << "its ground burst's owner";
  GameObject* twin = actor(1);
  ASSERT_NE(twin, nullptr);
  // Unlike the struck object's 0x345, so the check below can tell whose yaw was taken.
  twin->angles.y = 0x100;
  auto* theirs = static_cast<PartObject*>(wp08_spawn(nullptr, 1));
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->hit_attr, 0x20200u);
  EXPECT_EQ(theirs->angles.y, 0x100) << "without a source, its owner's yaw";
  EXPECT_EQ(wp08_source(theirs), nullptr);
  // Init, the waiting frame and the first frame with volume 0, which is also the first to write
  // the slot.
  part_dispatch(theirs);
  part_dispatch(theirs);
  part_dispatch(theirs);
  EXPECT_EQ(attack_wave_slots()[kAttackWaveSlotCompanion].reach, 300.0f);
  EXPECT_EQ(attack_wave_slots()[kAttackWaveSlotPlayer].source, 0);
  EXPECT_EQ(attack_wave_slots()[kAttackWaveSlotPlayer].reach, 0.0f) << "the player's slot kept";
}

TEST_F(Ring, SevenPillarsRiseOneAFrameAndTheRingEndsWhenTheLastIsDown) {
  GameObject* struck = actor(2);
  ASSERT_NE(struck, nullptr);
  auto* p = static_cast<PartObject*>(wp08_spawn(struck, 0));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->hit_volume_count, 8u);
  part_dispatch(p);  // init
  ASSERT_EQ(p->routine, kRoutineMain);
  EXPECT_EQ(p->attack.damage, 300);
  EXPECT_EQ(active_mask(p), 0u);
  part_dispatch(p);
  EXPECT_EQ(active_mask(p), 0u) << "still waiting: no volume";
  EXPECT_EQ(attack_wave_slots()[kAttackWaveSlotPlayer].reach, 0.0f) << "and no slot write";
  part_dispatch(p);
  EXPECT_EQ(active_mask(p), 1u) << "volume 0 from its second frame";
  EXPECT_EQ(attack_wave_slots()[kAttackWaveSlotPlayer].reach, 300.0f);
  // Pillar n comes on in frame n of placing, each with life 14 (13 left after its own frame).
  for (uint32_t n = 1; n <= 7; ++n) {
    part_dispatch(p);
    // Volume 0 and pillars 1 to n are on together: n = 1 gives 3, n = 7 gives 255, all eight
    // volumes.
    EXPECT_EQ(active_mask(p), (2u << n) - 1u) << "pillar " << n;
    EXPECT_EQ(work(p)->life[n], 13) << "pillar " << n;
    // The pillar's distance from the ring's centre on the ground plane, in the ring's own frame.
    const float out =
        std::hypot(p->hit_volumes[n]->local_start.x, p->hit_volumes[n]->local_start.z);
    EXPECT_GE(out, 120.0f);
    EXPECT_LE(out, 440.0f);
  }
  EXPECT_EQ(p->state, 2);
  int frames = 0;
  while (p->routine == kRoutineMain && frames < 50) {
    part_dispatch(p);
    ++frames;
    // State 3 must come in the same dispatch that ends the routine; a ring lingering in it for a
    // frame would fail here.
    if (p->routine == kRoutineMain) EXPECT_NE(p->state, 3) << "frame " << frames;
  }
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(frames, 15) << "22 frames of the sequence, 7 of them placing";
}

TEST_F(Ring, APillarOnAHigherFloorStandsOnIt) {
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 2048, 0);
  probetest::load_chunk(spec);
  // The owner is 40 above the floor at 0, yet the ring's origin comes out at 5: it is taken from
  // the floor, not from the owner's height.
  player->position = Vec4{1000, 40, 1000, 1};
  ASSERT_NE(collision_world(), nullptr);
  GameObject* struck = actor(2);
  ASSERT_NE(struck, nullptr);
  auto* p = static_cast<PartObject*>(wp08_spawn(struck, 0));
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_FLOAT_EQ(p->position.y, 5.0f);
  // The floor raised 80 all round.
  collision_world_reset();
  fixture::CollisionChunkSpec high;
  probetest::add_floor(high, 0, 0, 2048, 80);
  probetest::load_chunk(high);
  // Waiting frame, volume 0, then pillar 1. The floor was swapped after init, so the origin stays
  // at 5 while the pillar finds ground at 80. Its ground point is 80 + 5 = 85, or 80 above the
  // origin, and the volume's base 50 over that gives 130.
  for (int f = 0; f < 3; ++f) part_dispatch(p);
  // The volume's base is 50 over the pillar's ground point, in the frame at origin height 5.
  EXPECT_FLOAT_EQ(p->hit_volumes[1]->local_start.y, 80.0f + 5.0f - 5.0f + 50.0f);
}

}  // namespace
