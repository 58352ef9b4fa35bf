/*
 * Drives enemy_act_limb_death by hand on a dead enemy and checks the cut limb's fall, the body's
 * turn and dissolve, and the hand-over to kRoutineEnd. The enemy's kind does nothing by itself, so
 * the act advances just when a test calls it, and the tests flip the frame buffer index between
 * calls. Whether the enemy has a model, and whether finish effects are switched on, selects the
 * path taken.
 */
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::g_seams;

void nothing(GameObject*) {}
const enemytest::KindSpec kStill{0x00, nothing, nothing, nothing};

// Flying joint 2 with joint 3 attached, no part rows, landing motion 4.
const ActLimbDeath kRecord{0x01, 2, 3, {255, {1, 3}}, {255, {0, 0}}, 4};

class LimbDeath : public EnemyHarness {
 protected:
  // Without a model there is no vertex copy to cut, which is how a test reaches the short path.
  // The negative hp makes the enemy a dead one.
  EnemyObject* dying(bool with_model, float height = 0.0f) {
    EnemyObject* e = make_enemy(0x00, 0, &kStill);
    if (e == nullptr) return nullptr;
    frame();
    if (with_model) give_model(e, 4);
    e->position = Vec4{1000, height, 1000, 1};
    e->angles.y = 0;
    e->hp = -1;
    return e;
  }
  // Returns how many calls the act took to reach kRoutineEnd, or -1 when the limit ran out, so
  // callers test for a result above 0.
  static int32_t frames_to_end(EnemyObject* e, int32_t limit) {
    for (int32_t n = 1; n <= limit; ++n) {
      enemy_act_limb_death(e, &kRecord);
      EXPECT_EQ(e->no_hit_frames, 2);
      if (e->routine == kRoutineEnd) return n;
      // The act is called without a drawing pass, so the two frame buffers have to be swapped
      // here.
      g_System.buffer_index ^= 1;
    }
    return -1;
  }
};

TEST_F(LimbDeath, WithoutAVertexCopyTheBodyGoesStraightToDisposal) {
  EnemyObject* e = dying(false);
  ASSERT_NE(e, nullptr);
  // A nonzero state beforehand makes the reset visible: the OR of the four fields below is 0 only
  // if all of them were cleared.
  e->state = 3;
  EXPECT_EQ(enemy_act_limb_death(e, &kRecord), 1);
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(e->state | e->sub_state | e->parameter | e->step, 0);
}

TEST_F(LimbDeath, WithEffectsTheLimbFallsTurnsOntoItsSideAndRestsAboveTheFloor) {
  flat_floor(0.0f);
  g_seams.finish_effect_option = true;
  EnemyObject* e = dying(true, 150.0f);  // a fall long enough to tip the limb over
  ASSERT_NE(e, nullptr);
  EXPECT_GT(frames_to_end(e, 300), 0);
  // Angles count 4096 to a full turn, so 3072 is three quarters of one, and the body's 2048 below
  // is a half turn from its starting yaw of 0.
  EXPECT_EQ(e->turn_count, 3072) << "the limb lies on its side";
  const ModelJoint* j = model_joint(e->model.get(), kRecord.flying_joint);
  EXPECT_FLOAT_EQ(j->local.row[3].y, 15.0f);
  EXPECT_EQ(e->angles.y, 2048) << "the body turned round first";
  EXPECT_NE(fade_step(e), 1) << "with effects routine 2 dissolves the body";
}

TEST_F(LimbDeath, WithoutEffectsTheBodyStartsItsDissolveAtOnce) {
  flat_floor(0.0f);
  EnemyObject* e = dying(true);
  ASSERT_NE(e, nullptr);
  enemy_act_limb_death(e, &kRecord);
  EXPECT_EQ(fade_step(e), 1);
  EXPECT_EQ(fade_count(e), 0);
  EXPECT_GT(frames_to_end(e, 600), 0);
}

// The cut limb leaves on a lower, shorter arc when the kind's flags mark it small.
TEST_F(LimbDeath, ASmallKindsLimbFliesOffOnALowerArc) {
  flat_floor(0.0f);
  g_seams.finish_effect_option = true;
  const struct {
    uint8_t kind;  // kind flags 0x84, 0x41 and 0x8088: only the last marks it small
    float rise;
  } cases[] = {{0x00, 7.5f}, {0x0a, 7.5f}, {0x03, 3.2f}};
  for (const auto& c : cases) {
    EnemyObject* e = make_enemy(c.kind, 0, &kStill);
    ASSERT_NE(e, nullptr);
    frame();
    give_model(e, 4);
    e->position = Vec4{1000, 150, 1000, 1};
    e->angles.y = 0;
    e->hp = -1;
    // Stops on reaching step 2, so move_vel.y is read before any call made in that step can change
    // it. The limit of 10 keeps a stuck act from looping forever, and the assertion after the loop
    // reports it.
    for (int n = 0; n < 10 && e->step != 2; ++n) {
      enemy_act_limb_death(e, &kRecord);
      g_System.buffer_index ^= 1;
    }
    ASSERT_EQ(e->step, 2) << "kind " << int(c.kind) << ": the limb is falling";
    EXPECT_FLOAT_EQ(e->move_vel.y, c.rise) << "kind " << int(c.kind);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
