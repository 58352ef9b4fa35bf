#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::g_seams;
using enemytest::script_rand;

void nothing(GameObject*) {}
const enemytest::KindSpec kStill{0x00, nothing, nothing, nothing};

// Flying joint 2 with joint 3 attached; part row A is none, its values effect joints 1 and 3.
const ActPartFlyDeath kRecord{0x05, 0, 0, 6.0f, -0.5f, 2, 3, {255, {1, 3}}, {255, {0, 0}}};

class PartFlyDeath : public EnemyHarness {
 protected:
  EnemyObject* dying(bool with_model, Vec4 at) {
    EnemyObject* e = make_enemy(0x00, 0, &kStill);
    if (e == nullptr) return nullptr;
    frame();
    if (with_model) give_model(e, 4);
    e->position = at;
    e->hp = -1;
    return e;
  }
  // One step a frame, the frame buffers swapped between frames as the drawing does; the number
  // of calls until the step hands the body to routine 2, or -1.
  static int32_t frames_to_end(EnemyObject* e, const ActPartFlyDeath* r, int32_t limit) {
    for (int32_t n = 1; n <= limit; ++n) {
      enemy_act_part_fly_death(e, r);
      EXPECT_EQ(e->no_hit_frames, 2);
      if (e->routine == kRoutineEnd) return n;
      g_System.buffer_index ^= 1;
    }
    return -1;
  }
};

TEST_F(PartFlyDeath, WithoutAVertexCopyTheBodyGoesStraightToDisposal) {
  EnemyObject* e = dying(false, {100, 0, 100, 1});
  ASSERT_NE(e, nullptr);
  e->state = 3;
  e->sub_state = 12;
  EXPECT_EQ(enemy_act_part_fly_death(e, &kRecord), 1);
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(e->state | e->sub_state | e->parameter | e->step, 0);
}

TEST_F(PartFlyDeath, APartWithNoFloorFallsForFortyFramesThenEnds) {
  EnemyObject* e = dying(true, {-500, 50, -500, 1});  // off the grid: no floor anywhere
  ASSERT_NE(e, nullptr);
  script_rand({0x80000000u});
  // Start, the copy registered a frame later, the first flying frame finds no floor, 40 frames
  // of fall and the frame that ends the step.
  EXPECT_EQ(frames_to_end(e, &kRecord, 100), 3 + 40 + 1);
  const ModelJoint* j = model_joint(e->model.get(), kRecord.flying_joint);
  ASSERT_NE(j, nullptr);
  EXPECT_LT(j->local.row[3].y, 50.0f) << "the part fell";
  EXPECT_TRUE(g_seams.shakes.empty());
}

TEST_F(PartFlyDeath, APartOnTheFloorBouncesThenSettlesAndEnds) {
  flat_floor(0.0f);
  EnemyObject* e = dying(true, {100, 0, 100, 1});
  ASSERT_NE(e, nullptr);
  ActPartFlyDeath high = kRecord;
  high.vertical_speed = 30.0f;
  high.vertical_accel = -2.0f;
  script_rand({0x80000000u, 1, 1, 1, 1, 1, 1});  // the spread, then no reversals
  const int32_t frames = frames_to_end(e, &high, 400);
  EXPECT_GT(frames, 0);
  EXPECT_EQ(e->bounce_count, 0) << "both bounces were used";
  ASSERT_EQ(g_seams.shakes.size(), 2u);
  for (const auto& s : g_seams.shakes) {
    EXPECT_EQ(s.mode, 0) << "each bounce shakes the view up and down only";
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 640);
    EXPECT_EQ(s.frames, 6);
  }
  const ModelJoint* j = model_joint(e->model.get(), high.flying_joint);
  EXPECT_GE(j->local.row[3].y, 15.0f - 1e-3f);
  EXPECT_TRUE(j->flags & 0x1) << "the motion no longer drives the flying joint";
  EXPECT_TRUE(e->turn_count == 1000 || e->turn_count == -1000) << "swung to a limit";
}

}  // namespace
