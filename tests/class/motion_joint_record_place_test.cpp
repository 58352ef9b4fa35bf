// Placing the limb records in the world from the sampled pose.
#include <gtest/gtest.h>

#include "base/calc.h"
#include "class/motion_joint_record_fixture.h"
#include "expect_near.h"

namespace {

using motion_test::LimbFixture;
using motion_test::v3;
using namespace motion_test;
using test::expect_rows_near;
using test::expect_vec_near;

Mat4 rot(const Vec4& angles) {
  Mat4 m;
  calc_rot_matrix_xyz_rad(m, angles);
  return m;
}

// The model turned a quarter about y: (x, y, z) -> (z + 5, y, 2 - x).
constexpr Mat4 kTurnedRoot{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {5, 0, 2, 1}}};

TEST_F(LimbFixture, TargetLimbIsPlacedThroughItsParentsAndTheModelRoot) {
  set_up_limbs();
  model->root = kTurnedRoot;
  play(0, 0);
  bind_pose(0);
  c->track_root[0] = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}};
  const Vec4 angles{0.4f, 0, 0, 0};
  JointRecord* r = sampled(0, 0, {0, 0, 2, 0}, {1, 0.5f, 0.3f, 1}, angles);
  motion_layers_write_pose(c);

  // The pose slot took track 0's root: the hip chain is (0, 0, 1) + (0, 10, 0) + (1, 0, 0).
  expect_vec_near(motion_pose_buffer(0)[0].row[3], {0, 0, 1, 1});
  expect_vec_near(r->parent_matrix.row[3], {6, 10, 2, 1});
  expect_vec_near(v3(r->root_position), {6, 10, 1, 1});
  expect_vec_near(v3(r->pole_point), {8, 10, 1, 1});
  expect_vec_near(r->end_matrix.row[3], {5.3f, 0.5f, 1, 1});
  // Flag 0x800: the end takes the motion's orientation, turned with the model.
  Mat4 e;
  Vu0MultiplyMatrix(e, kTurnedRoot, rot(angles));
  expect_rows_near(r->end_matrix, e, 3);
}

TEST_F(LimbFixture, PostureFactorsScaleTheTargetAndThePoleFactorItsOffset) {
  motion_controller_create(kControllerAt, links(), 1, 2, 2, kMotionOptionPosture);
  c = static_cast<MotionControllerLayers*>(links()->motion.get());
  motion_bind_model(c, model, 0);
  for (Mat4& m : c->track_root) Vu0IdentityMatrix(m);
  set_up_limbs();
  templates()[0].flags &= ~kLimbEndFromMotion;
  templates()[0].pole_factor = -1.0f;
  c->posture->side = 0.5f;
  c->posture->front = 2.0f;
  play(0, 0);
  bind_pose(0);
  JointRecord* r = sampled(0, 0, {0, 0, 2, 0}, {1, 0.5f, 0.3f, 1}, {0.4f, 0, 0, 0});
  const Mat4 before = r->end_matrix;
  motion_layers_write_pose(c);
  expect_vec_near(v3(r->root_position), {1, 10, 0, 1});
  expect_vec_near(v3(r->pole_point), {1, 10, -2, 1});
  expect_vec_near(r->end_matrix.row[3], {0.5f, 0.5f, 0.6f, 1});
  // Without flag 0x800 the orientation is left for the solve.
  expect_rows_near(r->end_matrix, before, 3);
}

TEST_F(LimbFixture, ReachLimbPoleLivesInTheGrandparentFrame) {
  set_up_limbs();
  play(0, 0);
  bind_pose(0);
  // The hip turned a quarter about z: (x, y, z) -> (-y, x + 10, z).
  motion_pose_buffer(0)[kHip] = Mat4{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 10, 0, 1}}};
  const Vec4 angles{0, 0.3f, 0, 0};
  JointRecord* r = sampled(0, 1, {1, 0, 0, 0}, {-7, 12, 0.5f, 1}, angles);
  motion_layers_write_pose(c);
  expect_vec_near(v3(r->root_position), {-3, 9, 0, 1});
  expect_vec_near(v3(r->pole_point), {-2, 9, 0, 1});
  expect_vec_near(r->end_matrix.row[3], {-7, 12, 0.5f, 1});
  expect_rows_near(r->end_matrix, rot(angles), 3);
}

TEST_F(LimbFixture, TipLimbPutsTheEndOneTipOffsetBackAndPosesTheTip) {
  // A type-3 limb: joints 1 root, 2 mid, 3 end, 4 tip (bound 1 further along x).
  model = build_limb_model({{255, 2, 0, 0, 0, 0},
                            {0, 3, 0, 5, 0, 5},
                            {1, 1, 0, -2, 0, 2},
                            {2, 1, 0, -2, 0, 2},
                            {3, 1, 1, 0, 0, 1}});
  ASSERT_TRUE(motion_joint_record_setup(model, &templates()[0], 1, 0xC06));
  play(0, 0);
  bind_pose(0);
  const float q = 1.5707964f;
  JointRecord* r = sampled(0, 0, {0, 0, 1, 0}, {3, 0.25f, 0, 1}, {0, 0, q, 0}, {0, 0, 0, 1});
  motion_layers_write_pose(c);
  // The end, turned a quarter about z, reaches the tip one unit along its turned x: the end
  // sits one unit below the target, and the target's height follows it.
  expect_vec_near(r->end_matrix.row[3], {3, -0.75f, 0, 1});
  EXPECT_NEAR(r->target[1], -0.75f, 1e-5f);
  // The tip keeps the motion's orientation (the extra angles: none) at the target.
  Mat4 tip_world;
  Vu0MultiplyMatrix(tip_world, r->end_matrix, motion_pose_buffer(0)[4]);
  expect_rows_near(tip_world, rot({}), 3);
  expect_vec_near(tip_world.row[3], {3, 0.25f, 0, 1});
}

TEST_F(LimbFixture, OnlyAdvancingLayersAndSampledRecordsArePlaced) {
  set_up_limbs();
  bind_pose(0);
  JointRecord* r = sampled(0, 0, {0, 0, 2, 0}, {1, 0.5f, 0.3f, 1});
  JointRecord* unsampled = record(0, 1);
  layer(0)->flags = 0;  // not kept this frame
  motion_layers_write_pose(c);
  EXPECT_EQ(r->root_position[3], 0.0f);
  play(0, 0);
  motion_layers_write_pose(c);
  EXPECT_EQ(r->root_position[3], 1.0f);
  EXPECT_EQ(unsampled->root_position[3], 0.0f);
}

}  // namespace
