#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_jiggle.h"
#include "class/c_pause.h"
#include "class/c_pchain_vec.h"
#include "pchain_skeleton.h"
#include "sdk/vu0_math.h"

namespace {

using pchain_test::skeleton;
using pchain_test::world;

constexpr uint32_t kSetAt = 0x00600000;
constexpr uint8_t kEnemy = 2;
constexpr Vec4 kBone{0.0f, -2.0f, 0.0f, 0.0f};

float dist(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

class Jiggle : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pchain_test::system_reset());
    pchain_test::install_scene();
  }
  void TearDown() override { physics_scene_install(nullptr); }

  JiggleJoint* build(Model* m, uint8_t kind) {
    link_ = nullptr;
    const uint32_t end = jiggle_setup(link_, kSetAt, m, kEnemy, kind);
    EXPECT_EQ(end, kSetAt + jiggle_buffer_size(kEnemy, kind));
    return link_.get();
  }
  emu::cptr<JiggleJoint> link_;
};

TEST_F(Jiggle, TablesGiveSizesOnlyToTheirEnemyKinds) {
  struct Case {
    uint8_t cls, kind;
    uint32_t records;
    int32_t mode;
  };
  const Case cases[] = {
      {2, 0x06, 4, kJiggleDriven}, {2, 0x2d, 4, kJiggleDriven}, {2, 0x0d, 2, kJiggleFree},
      {2, 0x17, 10, kJiggleFree},  {2, 0x18, 10, kJiggleFree},  {2, 0x07, 0, kJiggleFree},
      {0, 0x06, 0, kJiggleFree},   {1, 0x0d, 0, kJiggleFree},   {3, 0x17, 0, kJiggleFree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.cls) << ":" << int(c.kind));
    uint32_t n = 99;
    EXPECT_EQ(jiggle_table(c.cls, c.kind, nullptr, &n), c.mode);
    EXPECT_EQ(n, c.records);
    EXPECT_EQ(jiggle_buffer_size(c.cls, c.kind), 256 * c.records);
  }
  // The table records keep their joint at offset 68, window 2 before window 1.
  const JiggleTableRecord* t = nullptr;
  uint32_t n = 0;
  jiggle_table(2, 0x17, &t, &n);
  EXPECT_EQ(reinterpret_cast<const int8_t*>(&t[7])[68], 33);
  EXPECT_EQ(t[7].zones[1].start, -120);  // window 2
  EXPECT_EQ(t[7].zones[2].width, 440);   // window 1
}

TEST_F(Jiggle, SetUpWithoutTableSwitchOrBuffer) {
  Model* m = skeleton(42, kBone);
  link_ = emu::cptr<JiggleJoint>(0x1234);
  EXPECT_EQ(jiggle_setup(link_, kSetAt, m, 0, 0x17), kSetAt);
  EXPECT_FALSE(link_);
  EXPECT_EQ(jiggle_setup(link_, 0, m, kEnemy, 0x17), 0u);

  sys_switch_word() |= kSwitchNoJiggle;
  EXPECT_EQ(jiggle_buffer_size(kEnemy, 0x17), 0u);
  link_ = nullptr;
  EXPECT_EQ(jiggle_setup(link_, kSetAt, m, kEnemy, 0x17), kSetAt);
  EXPECT_FALSE(link_);
  sys_switch_word() &= ~kSwitchNoJiggle;

  JiggleJoint* set = build(m, 0x17);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->point, (Vec4{100.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(set->velocity, (Vec4{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(set->axis_code, 0x12);
  EXPECT_EQ(set[9].r.joint, 35);
  EXPECT_EQ(set[0].model.get(), m);
  // F: row 2 along A (0, 0, 1), row 1 along B (1, 0, 0), row 0 = row 1 x row 2.
  EXPECT_FLOAT_EQ(set[0].frame.row[2].z, 1.0f);
  EXPECT_FLOAT_EQ(set[0].frame.row[1].x, 1.0f);
  EXPECT_FLOAT_EQ(set[0].frame.row[0].y, -1.0f);
}

// Kind 0x0d: two free joints (28, 29) with rods of 10 and d = 0.2, hanging straight down at rest.
TEST_F(Jiggle, SwingsFromItsStartBackToRestWithinTheWindows) {
  Model* m = skeleton(30, kBone);
  JiggleJoint* set = build(m, 0x0d);
  ASSERT_NE(set, nullptr);
  const Vec4 j28 = world(m, 28).row[3];
  const float far_before = dist(set[0].point, j28);
  jiggle_update(set, kEnemy, 0x0d);
  // The first step starts from (100, 0, 0): the rod is already bent into the pitch window.
  EXPECT_LT(dist(set[0].point, j28), far_before);
  EXPECT_NEAR(dist(set[0].point, j28), 10.0f, 1e-3f);
  for (int f = 0; f < 400; ++f) {
    jiggle_update(set, kEnemy, 0x0d);
    for (int r = 0; r < 2; ++r) {
      ASSERT_GE(set[r].r.kept[1], -16) << f;  // window 2: [-16, 16)
      ASSERT_LE(set[r].r.kept[1], 16) << f;
      ASSERT_GE(set[r].r.kept[2], -256) << f;  // window 1: [-256, 1024)
      ASSERT_LE(set[r].r.kept[2], 1024) << f;
    }
  }
  // At rest the rod hangs along A (straight down) and the joint keeps its rest rotation.
  const Vec4 rest{j28.x, j28.y - 10.0f, j28.z, 1.0f};
  EXPECT_LT(dist(set[0].point, rest), 0.05f);
  EXPECT_NEAR(world(m, 28).row[1].y, 1.0f, 1e-3f);
  EXPECT_NEAR(world(m, 28).row[0].x, 1.0f, 1e-3f);
  EXPECT_EQ(world(m, 28).row[3], j28);
}

// Table 3 record 7 (joint 33): window 2 has width 0 at -120 and a step of 100.
TEST_F(Jiggle, ZeroWidthWindowHoldsItsStartReachedOneStepAFrame) {
  Model* m = skeleton(42, kBone);
  JiggleJoint* set = build(m, 0x17);
  ASSERT_NE(set, nullptr);
  const int16_t expected[] = {-100, -120, -120, -120};
  for (int16_t e : expected) {
    jiggle_update(set, kEnemy, 0x17);
    EXPECT_EQ(set[7].r.kept[1], e);
    EXPECT_EQ(set[0].r.kept[1], 0);  // record 0: width 0 at 0
  }
}

// A lone record without pull and with open windows: the point moves by the share d of its
// velocity (a chord of the rod's circle, so a hair under d x |V|).
TEST_F(Jiggle, DampingKeepsItsShareOfTheVelocity) {
  Model* m = skeleton(4, kBone);
  const Vec4 at = world(m, 2).row[3];
  const struct { float d, moved; } cases[] = {{1.0f, 0.49969f}, {0.2f, 0.099995f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    pchain_test::pose(m);
    auto* j = emu::to_ptr<JiggleJoint>(kSetAt);
    std::memset(static_cast<void*>(j), 0, sizeof(*j));
    j->r.hang_axis = Vec4{0, -1, 0, 1};
    j->r.side_axis = Vec4{-1, 0, 0, 1};
    j->r.stiffness = 0.0f;
    j->r.rod_length = 10.0f;
    j->r.damping = c.d;
    j->r.zones[1] = FrameAimZone{-2048, 4096, 4096};
    j->r.zones[2] = FrameAimZone{-2048, 4096, 4096};
    j->r.joint = 2;
    jiggle_bind(j, m);
    j->point = Vec4{at.x + 10.0f, at.y, at.z, 1.0f};
    j->velocity = Vec4{0.0f, 0.0f, 0.5f, 0.0f};
    const Vec4 before = j->point;
    jiggle_step(j, nullptr);
    EXPECT_NEAR(dist(j->point, before), c.moved, 2e-4f);
    EXPECT_NEAR(dist(j->point, at), 10.0f, 1e-3f);
    // The velocity kept for the next frame is the move just made.
    EXPECT_NEAR(j->velocity.z, j->point.z - before.z, 1e-4f);
  }
}

TEST_F(Jiggle, FrozenOrClassPausedSetKeepsItsPose) {
  Model* m = skeleton(30, kBone);
  JiggleJoint* set = build(m, 0x0d);
  ASSERT_NE(set, nullptr);
  jiggle_update(set, kEnemy, 0x0d);
  const Vec4 p = set[1].point;
  const Mat4 w = world(m, 29);
  jiggle_freeze(set);
  jiggle_update(set, kEnemy, 0x0d);
  EXPECT_EQ(set[1].point, p);
  EXPECT_EQ(std::memcmp(&world(m, 29), &w, sizeof(Mat4)), 0);
  jiggle_unfreeze(set);

  pause_source_set(kPauseP, 0x4000000);  // class 2's logic
  EXPECT_EQ(jiggle_table(kEnemy, 0x0d, nullptr, nullptr), kJiggleNone);
  jiggle_update(set, kEnemy, 0x0d);
  EXPECT_EQ(set[1].point, p);
  pause_source_clear(kPauseP, 0x4000000);

  sys_switch_word() |= kSwitchNoJiggle;
  jiggle_update(set, kEnemy, 0x0d);
  EXPECT_EQ(set[1].point, p);
  sys_switch_word() &= ~kSwitchNoJiggle;

  jiggle_update(set, kEnemy, 0x0d);
  EXPECT_NE(set[1].point, p);
  jiggle_freeze(nullptr);  // no set: nothing
}

// The tables name joints up to 41: on a model of 36 joints the records of joints 36-41 are
// skipped and the memory past the last joint is never written.
TEST_F(Jiggle, RecordsBeyondTheModelsJointsAreSkipped) {
  Model* m = skeleton(36, kBone);
  std::vector<uint8_t> past_world(6 * sizeof(Mat4));
  std::vector<uint8_t> past_joints(6 * sizeof(ModelJoint));
  Mat4* w = emu::to_ptr<Mat4>(m->world);
  std::memcpy(past_world.data(), w + 36, past_world.size());
  std::memcpy(past_joints.data(), model_joint(m, 35) + 1, past_joints.size());
  JiggleJoint* set = build(m, 0x17);
  ASSERT_NE(set, nullptr);
  const Mat4 before35 = world(m, 35);
  for (int f = 0; f < 30; ++f) jiggle_update(set, kEnemy, 0x17);
  EXPECT_EQ(std::memcmp(past_world.data(), w + 36, past_world.size()), 0);
  EXPECT_EQ(std::memcmp(past_joints.data(), model_joint(m, 35) + 1, past_joints.size()), 0);
  EXPECT_EQ(set[0].point, (Vec4{100.0f, 0.0f, 0.0f, 1.0f}));          // joint 36: never stepped
  EXPECT_NE(std::memcmp(&world(m, 35), &before35, sizeof(Mat4)), 0);  // joint 35 swings
}

// Kind 6 follows driver joints: at rest the driver pose is the identity; when the driver joint
// turns, the windows turn with it, and a turn past the pitch window (+-256, about 0.39 rad) pushes
// the hanging point off the plumb line.
TEST_F(Jiggle, DrivenRecordsFollowTheirDriverJoint) {
  Model* m = skeleton(30, kBone);
  Mat4* skin = pchain::skinning_of(m);
  ASSERT_NE(skin, nullptr);
  for (uint32_t j = 0; j < 30; ++j)
    Vu0MultiplyMatrix(skin[j], world(m, j), model_joint(m, j)->inverse_bind);
  JiggleJoint* set = build(m, 0x06);
  ASSERT_NE(set, nullptr);
  Mat4 d;
  jiggle_driver_pose(d, &set[0]);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(d.row[r][c], r == c ? 1.0f : 0.0f, 1e-4f) << r << c;

  for (int f = 0; f < 300; ++f) jiggle_update(set, kEnemy, 0x06);
  const Vec4 rest = set[0].point;
  // Driver joint 1 turned 0.6 rad about z: records 0 and 1 follow it.
  Mat4 turn;
  Vu0IdentityMatrix(turn);
  Vu0RotateMatrixZ(turn, turn, 0.6f);
  Vu0MultiplyMatrix(skin[1], turn, skin[1]);
  jiggle_driver_pose(d, &set[0]);
  EXPECT_GT(std::fabs(d.row[0].y) + std::fabs(d.row[1].x), 0.1f);
  for (int f = 0; f < 300; ++f) jiggle_update(set, kEnemy, 0x06);
  EXPECT_GT(dist(set[0].point, rest), 3.0f);
  EXPECT_NEAR(dist(set[0].point, world(m, 23).row[3]), 30.0f, 1e-2f);
}

}  // namespace
