// Solving the limbs into the pose: floor, bend, straight limb and the degenerate targets.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_motion_services.h"
#include "class/motion_joint_record_fixture.h"
#include "expect_near.h"

namespace {

using motion_test::LimbFixture;
using motion_test::v3;
using namespace motion_test;
using test::expect_vec_near;

// Floor height shared by the hook below and the tests. It is a global because a lambda that
// captures nothing is what converts to a plain function pointer.
float g_floor_y = 0;
const CollisionQueryHooks kFlatFloor{
    [](CollisionBody* body, CollisionWorld*, float* height, Vec4* plane) -> int32_t {
      // A hit needs the probe to start at or above the floor and end at or below it. With the
      // floor at 4, a probe from 6 to 1 hits, while one from 3 to 1 returns -1 and leaves the
      // outputs unwritten.
      if (body->start.y < g_floor_y || body->end.y > g_floor_y) return -1;
      *height = g_floor_y;
      *plane = Vec4{0, 1, 0, -g_floor_y};
      return 1;
    },
    nullptr,
};

float dist(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

bool finite(const Mat4& m) {
  for (const Vec4& r : m.row)
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(r[k])) return false;
  return true;
}

// Each test starts from the bind pose with layer 0 playing and the floor at -1000, far below the
// limbs, so the floor matters only to a test that raises it. The hooks are global, so TearDown
// removes them again.
class LimbSolveTest : public LimbFixture {
 protected:
  void SetUp() override {
    LimbFixture::SetUp();
    set_up_limbs();
    play(0, 0);
    bind_pose(0);
    collision_set_query_hooks(&kFlatFloor);
    g_floor_y = -1000;
  }
  void TearDown() override { collision_set_query_hooks(nullptr); }

  // Joint j's world matrix from pose buffer 0 and the model root.
  Mat4 world(uint32_t j) const {
    const Mat4* pose = motion_pose_buffer(0);
    Mat4 m = pose[j];
    // Walks up the parents, putting each parent's matrix in front of the product so far. The walk
    // ends at the first parent index outside the model, such as the 255 that marks a root joint.
    for (uint32_t p = model_joint(model, j)->parent; p < model->joint_count;
         p = model_joint(model, p)->parent)
      Vu0MultiplyMatrix(m, pose[p], m);
    Vu0MultiplyMatrix(m, model->root, m);
    return m;
  }
  // The three passes of the frame for the leg (record 0) aimed at target, pole (0, 0, 3).
  JointRecord* solve_leg(Vec4 target, Vec4 pole = {0, 0, 3, 0}) {
    // The record outlives the call: what one solve remembers is there for the next, even after
    // bind_pose. Tests of the fallback directions depend on this, and bind_pose is needed between
    // calls because the solve writes into the pose buffer.
    JointRecord* r = sampled(0, 0, pole, target);
    motion_layers_write_pose(c);
    motion_layers_blend(c);
    const Vec4 root{0, 0, 0, 1};
    motion_layers_sample(c, &root);
    return r;
  }
  const Vec4 hip_leg_{1, 10, 0, 1};  // the leg's root joint in the bind pose
};

TEST_F(LimbSolveTest, BentLimbReachesTheTargetWithItsBoneLengths) {
  struct Case {
    const char* name;
    uint32_t record;
    Vec4 target, pole;
    float l1, l2;
  } cases[] = {
      {"leg", 0, {2, 5, 1, 1}, {0, 0, 3, 0}, 4, 4},
      {"arm", 1, {-5, 11, 2, 1}, {0, 2, 0, 0}, 3, 3},
  };
  const uint32_t root_joint[2] = {kLeg, kArm}, mid_joint[2] = {kKnee, kElbow},
                 end_joint[2] = {kAnkle, kWrist};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bind_pose(0);
    c->flags |= kMotionLimbMotionHeights;
    JointRecord* r = sampled(0, k.record, k.pole, k.target);
    motion_layers_write_pose(c);
    // Taken before the sample pass, so the solved root joint is compared with a position recorded
    // ahead of the solve.
    const Vec4 h = v3(r->root_position);
    motion_layers_sample(c, nullptr);
    const Vec4 root = world(root_joint[k.record]).row[3];
    const Vec4 mid = world(mid_joint[k.record]).row[3];
    const Vec4 end = world(end_joint[k.record]).row[3];
    expect_vec_near(root, h, 1e-4f);
    EXPECT_NEAR(dist(root, mid), k.l1, 1e-4f);
    EXPECT_NEAR(dist(mid, end), k.l2, 1e-4f);
    expect_vec_near(end, k.target, 1e-4f);
    // The pole offset is the hinge: the mid joint bends in the plane across it.
    const Vec4 p = k.pole;
    const Vec4 to_mid{mid.x - root.x, mid.y - root.y, mid.z - root.z, 0};
    const Vec4 to_end{end.x - root.x, end.y - root.y, end.z - root.z, 0};
    // Share of the pole that lies along the root-to-end line; subtracting it leaves the hinge at
    // right angles to that line. For the leg, the pole (0, 0, 3) and the line (1, -5, 1) give 3 /
    // 27 = 1/9.
    const float along = (p.x * to_end.x + p.y * to_end.y + p.z * to_end.z) /
                        (to_end.x * to_end.x + to_end.y * to_end.y + to_end.z * to_end.z);
    const Vec4 hinge{p.x - along * to_end.x, p.y - along * to_end.y, p.z - along * to_end.z, 0};
    EXPECT_NEAR(hinge.x * to_mid.x + hinge.y * to_mid.y + hinge.z * to_mid.z, 0.0f, 1e-4f);
    // A straight limb would pass the hinge check too, so the middle joint must also stand clear of
    // the chord's midpoint. The leg spans about 5.2 with bones of 4, which puts the knee about 3
    // away.
    EXPECT_GT(dist(mid, Vec4{(root.x + end.x) / 2, (root.y + end.y) / 2, (root.z + end.z) / 2, 1}),
              0.5f);
  }
}

// The target is 6 straight below the hip, so the knee sits 3 down and sqrt(16 - 9), about 2.65, to
// one side. The hinge runs along z, so bending the other way mirrors the knee in the plane x = 1,
// hence 2 - knee.x.
TEST_F(LimbSolveTest, NegatedBendFactorsBendTheOtherWay) {
  c->flags |= kMotionLimbMotionHeights;
  solve_leg({1, 4, 0, 1});
  const Vec4 knee = world(kKnee).row[3];
  bind_pose(0);
  // Both factors change sign together; the ankle check at the end shows that the foot still
  // reaches the target with the bend reversed.
  templates()[0].root_angle_factor = templates()[0].bend_angle_factor = -1.0f;
  solve_leg({1, 4, 0, 1});
  const Vec4 mirrored = world(kKnee).row[3];
  EXPECT_GT(std::fabs(knee.x - 1), 1.0f);
  expect_vec_near(mirrored, {2 - knee.x, knee.y, knee.z, 1}, 1e-4f);
  expect_vec_near(world(kAnkle).row[3], {1, 4, 0, 1}, 1e-4f);
}

// The hip is at y = 10 and the two bones add up to 8, so the lowest foot position is y = 2 with
// the knee at 6. The record's end matrix holds the position reached, not the target asked for.
TEST_F(LimbSolveTest, TargetAtOrBeyondTheReachStraightensTheLimbTowardsIt) {
  c->flags |= kMotionLimbMotionHeights;
  for (const float y : {2.0f, 0.0f}) {  // the reach exactly, and 2 beyond it
    SCOPED_TRACE(y);
    bind_pose(0);
    JointRecord* r = solve_leg({1, y, 0, 1});
    expect_vec_near(world(kKnee).row[3], {1, 6, 0, 1}, 1e-4f);
    expect_vec_near(world(kAnkle).row[3], {1, 2, 0, 1}, 1e-4f);
    expect_vec_near(r->end_matrix.row[3], {1, 2, 0, 1}, 1e-4f);
  }
}

struct FloorCase {
  const char* name;
  uint32_t flags;
  int32_t plane_valid;
  float floor_y;  // under the probe
  float root_y;   // the object's position
  float end_y;    // after the solve; a foot below 2 is out of reach and straightens to 2
};

// The hip is at y = 10 and the motion's target at 0.5, which is 9.5 away and out of reach, so a
// case that ignores the floor ends at 2. A floor at 4 gives 4 + 0.5 = 4.5, and the stored plane 3
// + 0.5 = 3.5. In the lift limit case the foot stops at 5, which is 100 above the object's -95;
// without the limit the leg straightens upwards to 10 + 8 = 18.
TEST_F(LimbSolveTest, EndEffectorFollowsTheFloor) {
  // The motion puts the foot 0.5 above its ground; the stored plane is y = 3.
  const FloorCase cases[] = {
      {"probe", 0, 0, 4, 0, 4.5f},
      {"probe misses", 0, 0, -1000, 0, 2},
      {"motion heights (flag 0x2)", kMotionLimbMotionHeights, 0, 4, 0, 2},
      {"no valid plane", 0, -1, 4, 0, 2},
      {"plane (flag 0x4)", kMotionLimbFloorFromPlane, 0, 4, 0, 3.5f},
      {"lift limit", 0, 0, 99, -95, 5},
      {"no lift limit (flag 0x8)", kMotionNoLiftLimit, 0, 99, -95, 18},
  };
  for (const FloorCase& k : cases) {
    SCOPED_TRACE(k.name);
    bind_pose(0);
    // Assigned rather than or-ed in, so no flag from the previous case remains.
    c->flags = k.flags;
    c->plane_valid = k.plane_valid;
    const float plane[4] = {0, 1, 0, -3};
    for (int n = 0; n < 4; ++n) c->plane[n] = plane[n];
    g_floor_y = k.floor_y;
    JointRecord* r = sampled(0, 0, {0, 0, 3, 0}, {1, 0.5f, 0, 1});
    motion_layers_write_pose(c);
    const Vec4 root{0, k.root_y, 0, 1};
    // Solves the one record directly, so the object's position can be chosen for each case.
    motion_joint_record_solve(c, &templates()[0], r, motion_pose_buffer(0), &root);
    EXPECT_NEAR(r->end_matrix.row[3].y, k.end_y, 1e-4f);
  }
}

// With the target on the hip the root-to-target vector has zero length and gives no direction. The
// finite checks cover whole matrices, since a bad rotation need not show in the joint's position.
TEST_F(LimbSolveTest, TargetOnTheRootKeepsTheLastDirectionAndStaysFinite) {
  c->flags |= kMotionLimbMotionHeights;
  // First frame without a previous solve: along the rest pose.
  solve_leg(hip_leg_);
  for (uint32_t j : {kLeg, kKnee, kAnkle}) EXPECT_TRUE(finite(motion_pose_buffer(0)[j])) << j;
  expect_vec_near(world(kAnkle).row[3], {1, 2, 0, 1}, 1e-4f);
  // A frame bent towards one side, then the target on the root: straight along that frame's
  // direction from the root to the target.
  bind_pose(0);
  // The direction (0.6, -0.8) has unit length, so the target is 6 from the hip and the leg bends.
  // The next solve stretches to the full 8 along the same direction, with the ankle at (5.8, 3.6).
  solve_leg({1 + 6 * 0.6f, 10 - 6 * 0.8f, 0, 1});
  bind_pose(0);
  solve_leg(hip_leg_);
  for (uint32_t j : {kLeg, kKnee, kAnkle}) EXPECT_TRUE(finite(motion_pose_buffer(0)[j])) << j;
  expect_vec_near(world(kAnkle).row[3], {1 + 8 * 0.6f, 10 - 8 * 0.8f, 0, 1}, 1e-4f);
}

// A pole parallel to the limb has no part across it, so it defines no hinge. Here the pole (0, -3,
// 0) is half of the line (0, -6, 0), and taking that share away leaves zero.
TEST_F(LimbSolveTest, PoleOnTheLimbLineKeepsTheLastBendPlane) {
  c->flags |= kMotionLimbMotionHeights;
  solve_leg({1, 4, 0, 1});
  const Vec4 knee = world(kKnee).row[3];
  bind_pose(0);
  solve_leg({1, 4, 0, 1}, {0, -3, 0, 0});  // pole straight down the limb
  for (uint32_t j : {kLeg, kKnee, kAnkle}) EXPECT_TRUE(finite(motion_pose_buffer(0)[j])) << j;
  expect_vec_near(world(kKnee).row[3], knee, 1e-4f);
  // A pole on the root itself as well.
  bind_pose(0);
  // The solve before this one already had no usable pole, so the remembered bend plane has to
  // survive a frame that falls back on it.
  solve_leg({1, 4, 0, 1}, {0, 0, 0, 0});
  expect_vec_near(world(kKnee).row[3], knee, 1e-4f);
}

// Two conditions are switched off one at a time, the record's sampled flag and the layer's 0x8
// flag. The last solve, with both set, proves that the earlier passes had something to change.
TEST_F(LimbSolveTest, UnsampledRecordsAndIdleLayersAreNotSolved) {
  c->flags |= kMotionLimbMotionHeights;
  JointRecord* r = sampled(0, 0, {0, 0, 3, 0}, {1, 4, 0, 1});
  motion_layers_write_pose(c);
  // A copy, because the solve changes the pose buffer in place.
  const Mat4 bind_knee = motion_pose_buffer(0)[kKnee];
  r->flags = 0;
  motion_layers_sample(c, nullptr);
  EXPECT_EQ(motion_pose_buffer(0)[kKnee], bind_knee);
  r->flags = kJointRecordSampled;
  layer(0)->flags &= ~0x8u;
  motion_layers_sample(c, nullptr);
  EXPECT_EQ(motion_pose_buffer(0)[kKnee], bind_knee);
  layer(0)->flags |= 0x8;
  motion_layers_sample(c, nullptr);
  EXPECT_NE(motion_pose_buffer(0)[kKnee], bind_knee);
}

}  // namespace

namespace {

// A type-13 arm: 1 root, 2 twist (at the elbow), 3 mid, 4 end.
TEST_F(LimbFixture, TwistLimbTakesTheRootTwistOffAgainAtTheElbow) {
  // Joint 3 has no offset from joint 2, so the twist joint and the elbow share one point, with a
  // bone of 3 on either side.
  model = build_limb_model({{255, 2, 0, 0, 0, 0},
                            {0, 13, 0, 10, 0, 10},
                            {1, 1, -3, 0, 0, 3},
                            {2, 1, 0, 0, 0, 0},
                            {3, 1, -3, 0, 0, 3}});
  ASSERT_TRUE(motion_joint_record_setup(model, &templates()[0], 1, 0x042));
  play(0, 0);
  c->flags |= kMotionLimbMotionHeights;
  const auto world = [&](uint32_t j) {
    const Mat4* pose = motion_pose_buffer(0);
    Mat4 m = pose[j];
    for (uint32_t p = model_joint(model, j)->parent; p < model->joint_count;
         p = model_joint(model, p)->parent)
      Vu0MultiplyMatrix(m, pose[p], m);
    return m;
  };
  // One row for each pass, untwisted then twisted, holding the positions of joints 2, 3 and 4.
  Vec4 at[2][3];
  for (int twisted = 0; twisted < 2; ++twisted) {
    bind_pose(0);
    // Only the twist angle differs between the passes. The target is sqrt(16 + 4 + 4), about 4.9,
    // from the root joint and within the reach of 6, so the arm bends and a twist leaking into the
    // limb would move the elbow.
    sampled(0, 0, {0, 2, 0, 0}, {-4, 12, 2, 1}, {}, {twisted ? 0.7f : 0.0f, 0, 0, 1});
    motion_layers_write_pose(c);
    motion_layers_sample(c, nullptr);
    for (uint32_t j = 2; j <= 4; ++j) at[twisted][j - 2] = world(j).row[3];
    expect_vec_near(at[twisted][0], at[twisted][1], 1e-4f);  // twist joint on the elbow
    EXPECT_NEAR(dist(world(1).row[3], at[twisted][0]), 3, 1e-4f);
    EXPECT_NEAR(dist(at[twisted][1], at[twisted][2]), 3, 1e-4f);
    expect_vec_near(at[twisted][2], {-4, 12, 2, 1}, 1e-4f);
  }
  // The root joint turns, the limb does not.
  for (int k = 0; k < 3; ++k) expect_vec_near(at[1][k], at[0][k], 1e-4f);
}

}  // namespace
