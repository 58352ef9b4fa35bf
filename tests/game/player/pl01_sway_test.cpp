// The chain-weapon character's sway joint: the lag behind its goal, the bob cycle's bounds and a
// point resting on its goal.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_model.h"
#include "class/c_system.h"
#include "pl01_world.h"

namespace {

using pl01test::Pl01World;

class Pl01Sway : public Pl01World {
 protected:
  void SetUp() override {
    Pl01World::SetUp();
    switchtest::g_variant = 0;
    parent = model_world_matrix(player->model.get(), 10);
    ASSERT_NE(parent, nullptr);
    *parent = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    pl01_form_release(player);
    pl01_sway_joint_step(player);  // mode 0: the point is put on its goal
    ASSERT_EQ(s->sway_mode, 1);
  }
  Vec4 goal() const {
    return Vec4{parent->row[3].x + s->sway_offset.x, parent->row[3].y + s->sway_offset.y,
                parent->row[3].z + s->sway_offset.z, 1};
  }
  float lag() const {
    const Vec4 g = goal();
    const Vec4& p = s->sway_point;
    return std::sqrt((g.x - p.x) * (g.x - p.x) + (g.y - p.y) * (g.y - p.y) +
                     (g.z - p.z) * (g.z - p.z));
  }
  Mat4* parent = nullptr;
};

TEST_F(Pl01Sway, AGoalThatJumpsLeavesThePointAtMost35BehindAndPullsItIn) {
  float last = 0.0f;
  for (int jump = 0; jump < 6; ++jump) {
    parent->row[3].x += (jump % 2 ? -200.0f : 200.0f);
    s->sway_vel = Vec4{};
    pl01_sway_joint_step(player);
    // Held 35 from the goal, then pulled 5 % of that toward it.
    EXPECT_NEAR(lag(), 35.0f * 0.95f, 0.01f) << jump;
    last = lag();
    s->sway_vel = Vec4{};
    s->bob_level = 0;
    pl01_sway_joint_step(player);
    EXPECT_LT(lag(), last) << jump;
  }
}

TEST_F(Pl01Sway, APointOnItsGoalStaysThereWithoutANumberGoingBad) {
  s->sway_point = goal();
  s->sway_vel = Vec4{};
  s->bob_phase = 4;  // a hold phase: no bob this frame
  s->bob_level = 0;
  s->bob_limit = 30;
  s->bob_timer = 0;
  pl01_sway_joint_step(player);
  EXPECT_TRUE(std::isfinite(s->sway_point.x) && std::isfinite(s->sway_point.y) &&
              std::isfinite(s->sway_point.z));
  EXPECT_FLOAT_EQ(lag(), 0.0f);
}

TEST_F(Pl01Sway, TheBobPeaksAt2To12AndItsTopHoldsLast4To33Frames) {
  g_System.fast_random[0] = 0x12345678;
  int peaks = 0;
  uint8_t phase = s->bob_phase;
  uint8_t top = 0;
  for (int frame = 0; frame < 10000; ++frame) {
    pl01_sway_joint_step(player);
    if (s->bob_phase == 2 && phase != 2) {
      ++peaks;
      top = s->bob_level;
      EXPECT_GE(top, 2);
      EXPECT_LE(top, 12);
      EXPECT_GE(s->bob_limit, 4);
      EXPECT_LE(s->bob_limit, 33);
    }
    if (s->bob_phase == 2) EXPECT_EQ(s->bob_level, top);
    phase = s->bob_phase;
  }
  EXPECT_GT(peaks, 100);
}

TEST_F(Pl01Sway, ANonZeroVariantLeavesTheJointAlone) {
  switchtest::g_variant = 1;
  const Vec4 before = s->sway_point;
  parent->row[3].x += 200.0f;
  pl01_sway_joint_step(player);
  EXPECT_EQ(s->sway_point, before);
}

// The joint sways in this character's first form: its own variant stops it, the variant any
// other character wears does not.
TEST_F(Pl01Sway, OnlyThisCharactersVariantLeavesTheJointAlone) {
  switchtest::g_variant = 1;
  for (int32_t character : {0, 1, 2, 3}) {
    SCOPED_TRACE(character);
    switchtest::g_variant_character = character;
    const Vec4 before = s->sway_point;
    parent->row[3].x += 200.0f;
    pl01_sway_joint_step(player);
    EXPECT_EQ(s->sway_point == before, character == 1);
  }
}

}  // namespace
