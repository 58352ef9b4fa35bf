// The layered controller's sampling into the pose buffers, the limbs' record channels, the
// overlay mix, the blend step and the track assignment's templates.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_motion_data.h"
#include "class/motion_layers_fixture.h"

namespace {

using namespace motion_layers_test;

// The angle about x of a matrix's rows (row 1 = (0, cos, sin)).
float angle_x(const Mat4& m) { return std::atan2(m.row[1].z, m.row[1].y); }

void expect_matrix_near(const Mat4& a, const Mat4& b, float eps = 1e-4f) {
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_NEAR(a.row[r].x, b.row[r].x, eps);
    EXPECT_NEAR(a.row[r].y, b.row[r].y, eps);
    EXPECT_NEAR(a.row[r].z, b.row[r].z, eps);
    EXPECT_NEAR(a.row[r].w, b.row[r].w, eps);
  }
}

Mat4 rot_x(float a, const Vec4& row3) {
  Mat4 m;
  calc_rot_matrix_xyz_rad(m, Vec4{a, 0, 0, 0});
  m.row[3] = row3;
  return m;
}

class MotionLayersPoseTest : public LayeredFixture {
 protected:
  void SetUp() override {
    LayeredFixture::SetUp();
    motion_layers_assign(c, 0, 1, 255, 2);
  }
  uint32_t start(uint32_t b, uint32_t code, uint32_t flags) {
    return motion_ops(c).start(c, b, code, flags);
  }
  const JointRecord& record(uint32_t layer_index, uint32_t k) {
    return emu::to_ptr<JointRecord>(layer(layer_index)->joint_records)[k];
  }
};

TEST_F(MotionLayersPoseTest, ChannelsPoseTheirJoints) {
  MotionRecordSpec s;
  s.frames = 2;
  s.channels = {
      {kChannelRotation, 0, constant(0, 0.5f, 0)},
      {kChannelRotation, kSpine, constant(0, 0.25f, 0)},  // type 7: adds joint 0's angles
      {kChannelTranslation, 2, constant(1, 2, 3)},
      {kChannelTranslation, 5, constant(4, 5, 6)},
      {kChannelScale, 5, constant(2, 3, 4)},  // keeps the translation of this frame
      {kChannelScale, 3, constant(2, 2, 2)},  // from the bind pose
      {kChannelRotation, 6, constant(1, 0, 0)},
  };
  const uint32_t b = bank({s});
  joint(6)->flags |= kJointLocked;
  const Mat4 before6 = joint(6)->local;
  ASSERT_EQ(start(b, motion_code(0), 0), 1u);
  Vec4 root{0, 0, 0, 1};
  frame(&root);

  Mat4 e;
  calc_rot_matrix_xyz_rad(e, Vec4{0, 0.75f, 0, 0});
  e.row[3] = Vec4{0, 1, 0, 1};
  expect_matrix_near(joint(kSpine)->local, e);
  EXPECT_EQ(joint(2)->local.row[3].z, 3.0f);
  EXPECT_EQ(joint(2)->local.row[0].x, 1.0f);
  const Mat4& m5 = joint(5)->local;
  EXPECT_NEAR(m5.row[0].x, 2.0f, 1e-6f);
  EXPECT_NEAR(m5.row[1].y, 3.0f, 1e-6f);
  EXPECT_NEAR(m5.row[2].z, 4.0f, 1e-6f);
  EXPECT_EQ(m5.row[3].x, 4.0f);
  EXPECT_NEAR(joint(3)->local.row[1].y, 2.0f, 1e-6f);
  EXPECT_EQ(joint(3)->local.row[3].y, 1.0f);  // bind
  expect_matrix_near(joint(6)->local, before6);
  for (uint32_t j = 0; j < kJoints; ++j) EXPECT_EQ(joint(j)->flags & kJointLayerDriven, 0) << j;
}

struct LimbCase {
  const char* name;
  bool twist_channel;  // the arm's extra angles present
};

TEST_F(MotionLayersPoseTest, LimbChannelsFillTheRecords) {
  for (const LimbCase& k : {LimbCase{"with the twist", true}, LimbCase{"without", false}}) {
    SCOPED_TRACE(k.name);
    MotionRecordSpec s;
    s.frames = 4;
    s.channels = {
        {kChannelRoot | kChannelTranslation, 0, ramp(3, Vec4{0, 0, 0, 1}, Vec4{3, 0, 0, 1})},
        {kChannelJointRecord, kHip, constant(0, 0, 1)},        // pole
        {kChannelTranslation, 2, constant(0.1f, 0.2f, 0.3f)},  // end angles
        {kChannelTranslation, 3, constant(5, 0, 1)},           // target, from the root
        {kChannelJointRecord, kShoulder, constant(0, 1, 0)},   // pole
    };
    if (k.twist_channel) s.channels.push_back({kChannelRotation, kShoulder, constant(0.4f, 0, 0)});
    s.channels.push_back({kChannelRotation, 5, constant(0, 0.5f, 0)});  // end angles
    s.channels.push_back({kChannelTranslation, 6, constant(7, 8, 9)});  // target as evaluated
    s.channels.push_back({kChannelRotation, kSpine, constant(0.3f, 0, 0)});
    const uint32_t b = bank({s});
    ASSERT_EQ(start(b, motion_code(0, 0, 2), 0), 1u);
    motion_ops(c).begin_frame(c);
    motion_ops(c).keep(c, 0);
    Vec4 root{0, 0, 0, 1};
    motion_ops(c).step(c, &root);

    const JointRecord& leg = record(0, 0);
    EXPECT_EQ(leg.flags & kJointRecordSampled, 1u);
    EXPECT_EQ(leg.pole[2], 1.0f);
    EXPECT_EQ(leg.pole[3], 0.0f);
    EXPECT_NEAR(leg.end_angles[1], 0.2f, 1e-6f);
    EXPECT_NEAR(leg.target[0], 3.0f, 1e-5f);  // 5 less the root sample at frame 2
    EXPECT_EQ(leg.target[3], 1.0f);
    const JointRecord& arm = record(0, 1);
    EXPECT_EQ(arm.flags & kJointRecordSampled, 1u);
    EXPECT_EQ(arm.pole[1], 1.0f);
    EXPECT_NEAR(arm.extra_angles[0], k.twist_channel ? 0.4f : 0.0f, 1e-6f);
    if (!k.twist_channel) {
      EXPECT_EQ(arm.extra_angles[3], 1.0f);
    }
    EXPECT_NEAR(arm.end_angles[1], 0.5f, 1e-6f);
    EXPECT_EQ(arm.target[0], 7.0f);
    EXPECT_EQ(arm.target[2], 9.0f);
    // The limbs' joints are posed by their records; the channel after them samples normally.
    for (uint32_t j = 1; j <= 6; ++j) EXPECT_NE(joint(j)->flags & kJointLayerDriven, 0) << j;
    EXPECT_NEAR(angle_x(motion_pose_buffer(0)[kSpine]), 0.3f, 1e-5f);
    motion_ops(c).blend_step(c);
  }
}

TEST_F(MotionLayersPoseTest, LimbWithoutRecordConsumesItsChannels) {
  c->record_count = 1;  // the arm gets no template
  motion_layers_assign(c, 0, 1, 255, 2);
  MotionRecordSpec s;
  s.frames = 2;
  s.channels = {
      {kChannelJointRecord, kShoulder, constant(0, 1, 0)},
      {kChannelRotation, 5, constant(0, 0.5f, 0)},
      {kChannelTranslation, 6, constant(7, 8, 9)},
      {kChannelRotation, kSpine, constant(0.3f, 0, 0)},
  };
  const uint32_t b = bank({s});
  Mat4* pose = motion_pose_buffer(0);
  pose[5] = pose[6] = Mat4{};
  ASSERT_EQ(start(b, motion_code(0), 0), 1u);
  Vec4 root{0, 0, 0, 1};
  motion_ops(c).step(c, &root);
  EXPECT_EQ(pose[5].row[0].x, 0.0f);
  EXPECT_EQ(pose[6].row[3].x, 0.0f);
  EXPECT_EQ(joint(5)->flags & kJointLayerDriven, 0);
  EXPECT_NEAR(angle_x(pose[kSpine]), 0.3f, 1e-5f);
  EXPECT_EQ(record(0, 0).flags, 0u);  // the leg's record is not the arm's
}

TEST_F(MotionLayersPoseTest, PoseIndexPastTheBufferIsSkipped) {
  // A 70-joint chain: joint 65 would land in the next buffer.
  model = chain_model(70);
  motion_bind_model(c, model, 0);
  motion_layers_assign(c, 0, 1, 255, 2);
  MotionRecordSpec s;
  s.frames = 2;
  s.channels = {{kChannelTranslation, 65, constant(1, 2, 3)},
                {kChannelTranslation, 3, constant(4, 5, 6)}};
  const uint32_t b = bank({s});
  Mat4* next = motion_pose_buffer(1);
  next[1] = rot_x(0.2f, Vec4{9, 9, 9, 1});
  const Mat4 kept = next[1];
  const Mat4 local65 = joint(65)->local;
  ASSERT_EQ(start(b, motion_code(0), 0), 1u);
  Vec4 root{0, 0, 0, 1};
  frame(&root);
  expect_matrix_near(next[1], kept);
  expect_matrix_near(joint(65)->local, local65);
  EXPECT_EQ(joint(3)->local.row[3].x, 4.0f);
}

struct MixCase {
  const char* name;
  bool weight_set;
  float head_angle;
};

TEST_F(MotionLayersPoseTest, OverlayOfTrack3MixesIntoTheMaskedJoints) {
  // The head is in mask B, which tracks 1 and 3 (flag 0x1 of the track number) drive; the
  // limbs' joints (flag 0x20) take no overlay.
  motion_set_joint_masks(c, 0, 0, 1u << kHead | 1u << 5, 0);
  auto rot = [](uint8_t j, float a) {
    return fixture::MotionChannelSpec{kChannelRotation, j, constant(a, 0, 0)};
  };
  MotionRecordSpec base, upper, overlay;
  base.frames = upper.frames = overlay.frames = 2;
  base.channels = {rot(2, 0.5f), rot(5, 0.5f), rot(kHead, 0.5f)};
  upper.channels = {rot(2, 1.0f), rot(5, 1.0f), rot(kHead, 1.0f)};
  overlay.channels = {rot(2, 0.2f), rot(5, 0.2f), rot(kHead, 0.2f)};
  const uint32_t b = bank({base, upper, overlay});
  const MixCase cases[] = {{"weight 0.5", true, 0.6f}, {"no weight yet: total 0", false, 1.0f}};
  for (const MixCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(start(b, motion_code(0), 0), 1u);
    ASSERT_EQ(start(b, motion_code(1), 1), 1u);
    ASSERT_EQ(start(b, motion_code(2), 0x3), 1u);
    if (k.weight_set) motion_set_blend_weight(c, 0.5f, 3);
    const MotionOps& ops = motion_ops(c);
    ops.begin_frame(c);
    for (uint32_t t : {0u, 1u, 3u}) ops.keep(c, t);
    Vec4 root{0, 0, 0, 1};
    EXPECT_EQ(ops.step(c, &root), 3u);
    expect_matrix_near(motion_pose_buffer(1)[kHead], rot_x(0.2f, Vec4{0, 1, 0, 1}));
    motion_layers_mix_overlays(c);
    ops.blend_step(c);
    // Track 1 left joint 2 to track 0; the overlay moved only the head.
    EXPECT_NEAR(angle_x(joint(2)->local), 0.5f, 1e-5f);
    EXPECT_NEAR(angle_x(joint(5)->local), 1.0f, 1e-5f);
    // Rows lerped half way and normalised: the half angle between 0.2 and 1.0.
    EXPECT_NEAR(angle_x(joint(kHead)->local), k.head_angle, 1e-5f);
    EXPECT_EQ(joint(kHead)->flags & kJointLayerDriven, 0);
  }
}

TEST_F(MotionLayersPoseTest, BlendStepFadesFromTheSavedPoseAndCallsBack) {
  static float seen_t[4];
  static int calls;
  calls = 0;
  static const MotionLayerCallback table[] = {
      nullptr, [](MotionControllerLayers*, Mat4*, uint32_t, float t) { seen_t[calls++ & 3] = t; }};
  motion_layers_set_callbacks(table, 2);
  c->callback[2] = 1;
  MotionRecordSpec s;
  s.frames = 8;
  s.channels = {{kChannelRotation, 2, constant(1.0f, 0, 0)}};
  const uint32_t b = bank({s});
  joint(2)->local = rot_x(0, Vec4{0, 1, 0, 1});
  c->flags = 0;  // a new controller skips its first blend
  ASSERT_EQ(start(b, motion_code(0, 3), 0), 1u);
  Vec4 root{0, 0, 0, 1};
  for (float t : {2.0f / 3, 1.0f / 3}) {
    SCOPED_TRACE(t);
    frame(&root);
    Mat4 e;
    motion_matrix_blend(&e, rot_x(0, Vec4{0, 1, 0, 1}), rot_x(1.0f, Vec4{0, 1, 0, 1}), t, 0, 1);
    expect_matrix_near(joint(2)->local, e);
  }
  frame(&root);
  EXPECT_NEAR(angle_x(joint(2)->local), 1.0f, 1e-5f);
  EXPECT_EQ(calls, 2);
  EXPECT_NEAR(seen_t[0], 2.0f / 3, 1e-6f);
  EXPECT_NEAR(seen_t[1], 1.0f / 3, 1e-6f);
  motion_layers_set_callbacks(nullptr, 0);
}

TEST_F(MotionLayersPoseTest, AssignGivesEachLimbItsTemplate) {
  const JointRecordTemplate* t = emu::to_ptr<JointRecordTemplate>(c->joint_templates);
  EXPECT_EQ(t[0].flags, 0x806u);
  EXPECT_EQ(t[0].root_joint, kHip);
  EXPECT_EQ(t[1].flags, 0x002u);
  EXPECT_EQ(t[1].root_joint, kShoulder);
  for (uint32_t j : {1u, 2u, 3u, 4u, 5u, 6u}) EXPECT_NE(joint(j)->flags & kJointLimb, 0u) << j;
  EXPECT_EQ(joint(kSpine)->flags & kJointLimb, 0u);
  EXPECT_EQ(c->track[3], 2);
  EXPECT_EQ(record(3, 1).target[3], 1.0f);
}

TEST_F(MotionLayersPoseTest, LimbPastTheModelsJointsGetsNoTemplate) {
  // A twist arm (type 13) needs joints up to root + 3; at joint 3 of a 6-joint model it does
  // not fit, so the leg after it takes the first template.
  fixture::ModelChunkSpec spec;
  const uint8_t types[6] = {2, 1, 1, 13, 1, 1};
  for (uint32_t j = 0; j < 6; ++j) spec.joints.push_back({uint8_t(j ? j - 1 : 255), types[j]});
  model = build_model(spec);
  motion_bind_model(c, model, 0);
  motion_layers_assign(c, 0, 1, 255, 255);
  const JointRecordTemplate* t = emu::to_ptr<JointRecordTemplate>(c->joint_templates);
  EXPECT_EQ(t[0].flags, 0u);
  EXPECT_EQ(t[1].flags, 0u);
  for (uint32_t j = 3; j < 6; ++j) EXPECT_EQ(joint(j)->flags & kJointLimb, 0u) << j;
}

TEST_F(MotionLayersPoseTest, PivotJointCarriesTrack1OntoTrack0sRoot) {
  // Track 1 drives the root joint (mask B); the head, posed by track 0, turns with the
  // difference of the two tracks' root matrices.
  motion_set_joint_masks(c, 0, 0, 1u, 0);
  auto rot = [](uint8_t j, float a) {
    return fixture::MotionChannelSpec{kChannelRotation, j, constant(a, 0, 0)};
  };
  MotionRecordSpec base, upper;
  base.frames = upper.frames = 2;
  base.channels = {rot(0, 0.2f), rot(kHead, 0.1f)};
  upper.channels = {rot(0, 0.5f)};
  const uint32_t b = bank({base, upper});
  struct Case {
    uint8_t pivot;
    float head;
  } cases[] = {{kHead, 0.1f + 0.5f - 0.2f}, {255, 0.1f}, {0, 0.1f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.pivot));
    c->pivot_joint = k.pivot;
    ASSERT_EQ(start(b, motion_code(0), 0), 1u);
    ASSERT_EQ(start(b, motion_code(1), 1), 1u);
    Vec4 root{0, 0, 0, 1};
    frame(&root, {0, 1});
    // The limbs' pass leaves track 0's root matrix in the pose slot.
    EXPECT_NEAR(angle_x(joint(0)->local), 0.2f, 1e-5f);
    EXPECT_NEAR(angle_x(joint(kHead)->local), k.head, 1e-5f);
  }
}

}  // namespace
