// The companion's thrown object: its launch, its one strike, its floor bounces and when it comes
// to rest; and the hero's ground dome: when its column can strike, how wide and high it grows and
// how long it stands.
#include <gtest/gtest.h>

#include <cmath>

#include "game/part/part_kinds.h"
#include "game/part/wp3b_wp3c.h"
#include "ranged_world.h"

namespace {

class Thrown : public parttest::RangedWorld {
 protected:
  // A thrown object at (x, y, z) launched along yaw 0 with (up, forward), through its first frame.
  PartObject* thrown(float y, float up, float forward) {
    PartObject* p = part_spawn(player, 0x3b, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->position = Vec4{100, y, 100, 1};
    part_dispatch(p);
    thrown_work(p)->throw_vel_local = Vec4{0, up, forward, 1};
    return p;
  }
  // A floor at height 0.
  static void floor() {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 2048, 0);
    probetest::load_chunk(spec);
    ASSERT_NE(collision_world(), nullptr);
  }
};

TEST_F(Thrown, ALaunchPicksOneOfFourSpeedsAlongTheYawAndHoldsTheFloorForThreeFrames) {
  PartObject* p = thrown(100, 0, 0);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) {
    wp3b_launch(p, 0x400);  // toward +x
    const Vec4& v = thrown_work(p)->throw_vel_local;
    const bool listed = (v.y == 8 && v.z == 10) || (v.y == 4 && v.z == 15) ||
                        (v.y == 6 && v.z == 20) || (v.y == 8 && v.z == 8);
    EXPECT_TRUE(listed) << v.y << ", " << v.z;
    EXPECT_EQ(thrown_work(p)->floor_delay, 3);
  }
  const float forward = thrown_work(p)->throw_vel_local.z;
  part_dispatch(p);
  EXPECT_EQ(p->state, 1);
  EXPECT_NEAR(p->position.x, 100 + forward, 1e-3);
  EXPECT_NEAR(p->destination.x, forward, 1e-3);
  EXPECT_NEAR(p->destination.z, 0, 1e-3);
  wp3b_launch(nullptr, 0);  // nothing to send
}

TEST_F(Thrown, AnObjectOfKeyOneNeverMoves) {
  PartObject* p = thrown(100, 3, 8);
  ASSERT_NE(p, nullptr);
  p->part_key = 1;
  for (int i = 0; i < 10; ++i) part_dispatch(p);
  EXPECT_FLOAT_EQ(p->position.z, 100.0f);
  EXPECT_EQ(p->state, 0);
}

TEST_F(Thrown, OnceItHasStruckItFliesOnButNeverStrikesAgain) {
  PartObject* p = thrown(1000, 3, 8);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(active_mask(p), 1u);
  EXPECT_EQ(p->attack.recovery, 3);
  p->hits_dealt = 1;
  part_dispatch(p);
  EXPECT_TRUE(sounded(0x14000501));
  p->hits_dealt = 0;
  const float z = p->position.z;
  part_dispatch(p);
  EXPECT_EQ(active_mask(p), 0u);
  EXPECT_GT(p->position.z, z);
  EXPECT_EQ(thrown_work(p)->throw_frame.row[3].z, p->position.z) << "its frame follows it";
}

TEST_F(Thrown, ItRestsOnItsEleventhFloorContactOrAfter421FlightFrames) {
  floor();
  PartObject* p = thrown(40, 6, 0);
  ASSERT_NE(p, nullptr);
  int frames = 0;
  int16_t contacts = 0;
  while (p->state != 2 && frames < 1000) {
    part_dispatch(p);
    ++frames;
    if (thrown_work(p)->floor_contacts != contacts) {
      contacts = thrown_work(p)->floor_contacts;
      EXPECT_GT(p->position.y, 0.0f) << "contact " << contacts;
    }
  }
  EXPECT_EQ(thrown_work(p)->floor_contacts, 11);
  EXPECT_LT(frames, 421);
  EXPECT_TRUE(sounded(0x16000501));

  collision_world_reset();
  PartObject* q = thrown(5000, 0, 1);
  ASSERT_NE(q, nullptr);
  frames = 0;
  while (q->state != 2 && frames < 1000) {
    part_dispatch(q);
    ++frames;
  }
  EXPECT_EQ(frames, 422) << "421 frames of flight";
}

class Dome : public parttest::RangedWorld {
 protected:
  // One frame of the dome; true when its volume joined the frame's list of volumes that meet.
  static bool listed_after_frame(PartObject* d) {
    hit_volume_list_clear();
    part_dispatch(d);
    const HitVolumePool* pool = hit_volume_pool();
    for (uint32_t i = 0; i < pool->active_count; ++i)
      if (pool->active[i].get() == d->hit_volumes[0].get()) return true;
    return false;
  }
};

TEST_F(Dome, TheColumnWaitsSixFramesThenWidensRisesAndIsGoneAfter44Frames) {
  player->position = Vec4{300, 0, 400, 1};
  wp3c_spawn(player);
  PartObject* d = nullptr;
  for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
    if (o->kind == 0x3c) d = static_cast<PartObject*>(o);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->hit_attr, 0x10200u);
  part_dispatch(d);
  ASSERT_EQ(d->routine, kRoutineMain);
  EXPECT_EQ(uint8_t(d->attack.id), 0x3f);
  EXPECT_EQ(d->attack.damage, 1500);
  EXPECT_TRUE(sounded(0x1D00050F));
  const HitVolume* v = d->hit_volumes[0].get();
  int frames = 1;
  int rising = 0;
  while (d->routine == kRoutineMain && frames < 100) {
    const uint8_t state = d->state;
    const bool listed = listed_after_frame(d);
    ++frames;
    if (state == 1 && d->state != 2) ++rising;
    SCOPED_TRACE(frames);
    // Its first six frames of the main routine the volume is not put in the world: it meets
    // nothing.
    if (d->routine == kRoutineMain) EXPECT_EQ(listed, frames >= 8);
    if (frames == 8) {
      EXPECT_FLOAT_EQ(v->world_start.x, 300.0f);
      EXPECT_FLOAT_EQ(v->start_radius, 300.0f);
    }
    if (frames == 7) EXPECT_FLOAT_EQ(v->start_radius, 275.0f);
    if (rising == 15 && state == 1) EXPECT_FLOAT_EQ(v->local_end.y, 225.0f);
    if (rising == 16 && state == 1) EXPECT_FLOAT_EQ(v->local_end.y, 240.0f);
  }
  EXPECT_EQ(frames, 44);
  EXPECT_EQ(d->routine, kRoutineEnd);
}

}  // namespace
