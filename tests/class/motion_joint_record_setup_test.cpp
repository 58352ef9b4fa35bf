// The limb templates: joints, bind offsets, the cosine-law constants and the limb joint flags.
#include <gtest/gtest.h>

#include "class/motion_joint_record_fixture.h"

namespace {

using motion_test::LimbFixture;
using namespace motion_test;

TEST_F(LimbFixture, SetupFillsTheLegAndArmTemplates) {
  set_up_limbs();
  const JointRecordTemplate& leg = templates()[0];
  EXPECT_EQ(leg.flags, 0x806u);
  EXPECT_EQ(leg.joint_type, 9u);
  EXPECT_EQ(leg.root_joint, kLeg);
  EXPECT_EQ(leg.mid_joint, kKnee);
  EXPECT_EQ(leg.end_joint, kAnkle);
  EXPECT_EQ(leg.root_parent, kHip);
  EXPECT_EQ(leg.axis_row, 1u);
  EXPECT_EQ(leg.second_row, 2u);
  const float root_bind[4] = {1, 0, 0, 1}, mid_bind[4] = {0, -4, 0, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(leg.root_bind[k], root_bind[k]);
    EXPECT_FLOAT_EQ(leg.mid_bind[k], mid_bind[k]);
    EXPECT_FLOAT_EQ(leg.end_bind[k], mid_bind[k]);
  }
  // Both bones are 4 long, hence 4 + 4, 16 - 16, 2 x 4, 16 + 16 and 1 / (2 x 4 x 4). For an end at
  // distance d the cosine law gives (d x d + 0) / (8 x d) at the root and (32 - d x d) / 32 at the
  // mid joint.
  EXPECT_FLOAT_EQ(leg.reach, 8.0f);
  EXPECT_FLOAT_EQ(leg.l1_sq_minus_l2_sq, 0.0f);
  EXPECT_FLOAT_EQ(leg.two_l1, 8.0f);
  EXPECT_FLOAT_EQ(leg.l1_sq_plus_l2_sq, 32.0f);
  EXPECT_FLOAT_EQ(leg.inv_two_l1_l2, 1.0f / 32.0f);
  EXPECT_FLOAT_EQ(leg.root_angle_factor, 1.0f);
  EXPECT_FLOAT_EQ(leg.pole_factor, 1.0f);

  const JointRecordTemplate& arm = templates()[1];
  EXPECT_EQ(arm.joint_type, 5u);
  EXPECT_EQ(arm.mid_joint, kElbow);
  EXPECT_EQ(arm.end_joint, kWrist);
  EXPECT_EQ(arm.axis_row, 0u);
  // Found by joint index, not up the hierarchy: the joint before the arm root is the ankle, whose
  // parent is the knee (3), although the arm itself hangs from the hip.
  EXPECT_EQ(arm.prior_parent, model_joint(model, kArm - 1)->parent);
  EXPECT_FLOAT_EQ(arm.reach, 6.0f);

  // Exactly the limbs' joints are flagged.
  for (uint32_t j = 0; j < model->joint_count; ++j) {
    const bool limb = (j >= kLeg && j <= kAnkle) || (j >= kArm && j <= kWrist);
    EXPECT_EQ((model_joint(model, j)->flags & kJointLimb) != 0, limb) << "joint " << j;
  }
}

// Bone lengths L1 = 3 (joint root + 1) and L2 = 5 (the end joint), so the constants differ.
TEST_F(LimbFixture, SetupTakesTheShapeOfEachType) {
  struct Case {
    uint8_t type;
    uint32_t flags;
    // Joint offsets from the limb root, joint 1. A 0 for twist or tip means the type has none, and
    // the template must then hold 0.
    uint32_t mid, end, twist, tip, axis_row;
    uint32_t last_flagged;
    float factor, pole;
    float end_length;
  } cases[] = {
      {9, 0x806, 1, 2, 0, 0, 1, 2, 1, 1, 5},   {12, 0x186, 1, 2, 0, 0, 1, 2, -1, -1, 5},
      {5, 0x002, 1, 2, 0, 0, 0, 2, 1, 1, 5},   {13, 0x042, 2, 3, 1, 0, 0, 3, 1, 1, 7},
      {17, 0xC86, 1, 2, 0, 3, 1, 2, -1, 1, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.type));
    model = build_limb_model({{255, 2, 0, 0, 0, 0},
                              {0, k.type, 0, 1, 0, 1},
                              {1, 1, 0, 3, 0, 3},
                              {2, 1, 0, 5, 0, 5},
                              {3, 1, 2, 0, 0, 7},
                              {4, 1, 0, 0, 0, 0}});
    JointRecordTemplate t{};
    ASSERT_TRUE(motion_joint_record_setup(model, &t, 1, k.flags));
    EXPECT_EQ(t.mid_joint, 1 + k.mid);
    EXPECT_EQ(t.end_joint, 1 + k.end);
    EXPECT_EQ(t.twist_joint, k.twist ? 1 + k.twist : 0);
    EXPECT_EQ(t.tip_joint, k.tip ? 1 + k.tip : 0);
    // The bones run along y for every type here, yet types 5 and 13 expect row 0, so the row does
    // not follow the bone direction.
    EXPECT_EQ(t.axis_row, k.axis_row);
    EXPECT_FLOAT_EQ(t.mid_bind[1], 3.0f);  // joint root + 1, also for the twist types
    // For type 13 the end is joint 4, so L2 is 7 and the reach 3 + 7 = 10; the length 5 of its mid
    // joint is not counted.
    const float l2 = k.end_length;
    EXPECT_FLOAT_EQ(t.reach, 3 + l2);
    EXPECT_FLOAT_EQ(t.l1_sq_minus_l2_sq, 9 - l2 * l2);
    EXPECT_FLOAT_EQ(t.inv_two_l1_l2, 1.0f / (6 * l2));
    EXPECT_FLOAT_EQ(t.root_angle_factor, k.factor);
    EXPECT_FLOAT_EQ(t.bend_angle_factor, k.factor);
    EXPECT_FLOAT_EQ(t.pole_factor, k.pole);
    if (k.tip) {
      // The tip is bound at x = 2 from the end joint; the template holds the negated offset.
      EXPECT_FLOAT_EQ(t.tip_offset[0], -2.0f);
      EXPECT_FLOAT_EQ(t.tip_offset[3], 1.0f);
    }
    // The twist joint of type 13 is flagged like the rest of its limb, but the tip of type 17,
    // joint 4, is not.
    for (uint32_t j = 0; j < model->joint_count; ++j)
      EXPECT_EQ((model_joint(model, j)->flags & kJointLimb) != 0, j >= 1 && j <= 1 + k.last_flagged)
          << "joint " << j;
  }
}

TEST_F(LimbFixture, LimbRunningPastTheSkeletonGetsNoTemplate) {
  struct Case {
    uint8_t type;
    size_t joints;  // the special joint is the last but (joints - 2)
  } cases[] = {{9, 3}, {13, 4}, {3, 4}, {7, 6}};
  // Type 9 needs its end at joint 1 + 2 = 3 while the skeleton stops at 2; type 13 needs joint 4
  // and the skeleton stops at 3.
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.type));
    std::vector<LimbJoint> joints = {{255, 2, 0, 0, 0, 0}, {0, k.type, 0, 1, 0, 1}};
    for (size_t j = 2; j < k.joints; ++j) joints.push_back({uint8_t(j - 1), 1, 0, 1, 0, 1});
    model = build_limb_model(joints);
    JointRecordTemplate t{};
    // A marker that shows a refused setup leaves the template's flags as they were.
    t.flags = 0x55;
    EXPECT_FALSE(motion_joint_record_setup(model, &t, 1, 0x806));
    EXPECT_EQ(t.flags, 0x55u);
    for (uint32_t j = 0; j < model->joint_count; ++j)
      EXPECT_EQ(model_joint(model, j)->flags & kJointLimb, 0) << "joint " << j;
  }
}

TEST_F(LimbFixture, FindRecordTakesTheFirstTemplateWithThatRoot) {
  set_up_limbs();
  // The record has the index of the matching template and comes from the layer passed in. Only the
  // root joint is compared, so the knee finds nothing.
  EXPECT_EQ(motion_find_joint_record(c, layer(1), kLeg), record(1, 0));
  EXPECT_EQ(motion_find_joint_record(c, layer(0), kArm), record(0, 1));
  EXPECT_EQ(motion_find_joint_record(c, layer(0), kKnee), nullptr);
  // A template cleared by the assignment matches nothing, and the first match wins.
  templates()[0].flags = 0;
  // The template still names the leg as its root; flags of 0 alone take it out of the search.
  EXPECT_EQ(motion_find_joint_record(c, layer(0), kLeg), nullptr);
  // Now both templates start at the arm root, and the search that gave record 1 before gives
  // record 0.
  ASSERT_TRUE(motion_joint_record_setup(model, &templates()[0], kArm, 0x002));
  EXPECT_EQ(motion_find_joint_record(c, layer(0), kArm), record(0, 0));
}

}  // namespace
