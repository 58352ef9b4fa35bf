// The pull-down block: it rests lockable and grabbable, falls once released, lands on the floor
// under it with one shake, and is inert afterwards; it never appears without its damage part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/screenfx/screenfx_services.h"
#include "shatter_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

using shattertest::kFloorY;

// Blocks are placed at a chosen height and released by writing state 1. The shake slots are
// global, so they are stopped before and after each test to keep one landing from being counted in
// another.
class PullBlock : public shattertest::Shatter {
 protected:
  void SetUp() override {
    Shatter::SetUp();
    screfc_shake_stop();
  }
  void TearDown() override {
    screfc_shake_stop();
    Shatter::TearDown();
  }
  static KindCase block(float y) {
    KindCase c;
    c.kind = 0x1a;
    c.keys = {0, 0, 0, 0, 0, 0};
    c.position = Vec4{500, y, 500, 1};
    return c;
  }
  // Matches the landing's exact shape, vertical only at 1024 for 24 frames, so a shake of another
  // shape is not counted.
  static uint32_t landing_shakes() {
    uint32_t n = 0;
    for (const ScreenShakeSlot& s : g_ScreenFilter.slots)
      n += s.active && s.x_amplitude == 0 && s.y_amplitude == 1024 && s.duration == 24;
    return n;
  }
};

TEST_F(PullBlock, ReleasedBlockFallsOntoTheFloorUnderItShakesOnceAndIsInert) {
  floor();
  GameObject* o = place(block(kFloorY + 500), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  const HitVolume* v = o->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->start_radius, 80.0f);
  EXPECT_TRUE(v->active);
  EXPECT_EQ(o->target_class, 3);
  const GameObject* part = o->children[0].get();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->kind, 0x70);
  o->state = 1;  // the chain pull's frame 22
  // The first frame only turns state 1 into the falling state 2; the second is the first that
  // moves the block.
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[0].state, 2);
  // Speed -1.2 a frame, each step moved by the speed plus 0.6.
  EXPECT_NEAR(f[1].position.y, kFloorY + 500 - 0.6f, 1e-3f);
  EXPECT_EQ(landing_shakes(), 0u);
  // By the rule above, n falling steps cover 0.6 times n squared, so the 500 units take 29 steps
  // and 60 frames leave room to see a second shake.
  f = step(o, 60);
  const auto landed =
      std::find_if(f.begin(), f.end(), [](const FrameRecord& r) { return r.state == 3; });
  ASSERT_NE(landed, f.end());
  EXPECT_FLOAT_EQ(landed->position.y, kFloorY);
  EXPECT_EQ(landed->sub_state, 0);
  EXPECT_FLOAT_EQ(o->position.y, kFloorY);
  EXPECT_EQ(landing_shakes(), 1u) << "one shake, once";
  EXPECT_FALSE(v->active);
  EXPECT_EQ(o->target_class, 0);
}

TEST_F(PullBlock, BlockWithoutAFloorInReachFallsBelowZero) {
  // No floor is laid here, so the block falls past 0 and is put back on it. The 300 units take 23
  // falling steps, within the 40 run below.
  GameObject* o = place(block(300), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  o->state = 1;
  std::vector<FrameRecord> f = step(o, 40);
  const auto landed =
      std::find_if(f.begin(), f.end(), [](const FrameRecord& r) { return r.state == 3; });
  ASSERT_NE(landed, f.end());
  EXPECT_FLOAT_EQ(landed->position.y, 0.0f);
  // The frame before the landing must already be lower than the start, which shows a real fall and
  // not a jump to 0.
  EXPECT_LT((landed - 1)->position.y, 300.0f);
}

TEST_F(PullBlock, StruckBlockIgnoresHitsForEightFramesAndStaysGrabbable) {
  GameObject* o = place(block(300), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  const HitVolume* v = o->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  // The countdown is written directly in place of a strike. It keeps the volume off for frames 1
  // to 8, and the ninth turns it on again, while the target class stays 3 throughout.
  o->countdown = 8;
  for (int i = 0; i < 8; ++i) {
    step(o, 1);
    EXPECT_FALSE(v->active) << i;
    EXPECT_EQ(o->target_class, 3);
  }
  step(o, 1);
  EXPECT_TRUE(v->active);
}

TEST_F(PullBlock, BlockWhoseDamagePartCannotBeMadeEndsAtOnce) {
  // Placed before the slots are filled, so the block has its own; its part is only made in its
  // first step, when none is left.
  GameObject* o = place(block(300), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // No part can be made: every slot left is taken.
  std::vector<GameObject*> taken;
  while (GameObject* p = obj_create(ObjectCreateParams{4, 0x70, 0, 1, 0, 0, 0})) taken.push_back(p);
  ASSERT_FALSE(taken.empty());
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_TRUE(!f[0].alive || f[0].routine == kRoutineEnd);
  EXPECT_EQ(o->children[0].get(), nullptr);
}

}  // namespace
