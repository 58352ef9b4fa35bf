/*
 * Exercises the joint chain, a run of linked points that takes over the pose of consecutive model
 * joints, on a five-joint skeleton in emulated memory. The fixture resets the system, writes the
 * bone lengths and clears the chain; a test then calls setup() and steps with frame(), which
 * updates the links and writes them back to the joint matrices. Tests that simulate run a frame in
 * follow mode first, so that the links start on the pose. Others call single link steps directly,
 * on a bare link or on one inside the chain, to check exact numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_jchain.h"
#include "class/c_model.h"
#include "pchain_skeleton.h"
#include "sdk/vu0_math.h"

using namespace pchain_test;

namespace {

// Serves both as the spacing of the skeleton's joints and as the rest length given to the links,
// so a chain on the unmoved pose is neither stretched nor slack.
constexpr float kBone = 10.0f;
constexpr uint32_t kFirst = 1, kLast = 3;

// Compares x, y and z and ignores w.
float dist(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

class JointChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(system_reset());
    // Five joints along z, 10 apart; the chain runs over joints 1-3 and hangs from joint 0.
    model = skeleton(5, Vec4{0.0f, 0.0f, kBone, 0.0f});
    float* binds = emu::to_ptr<float>(model->binds);
    // The bone length is the fourth float of each joint's four-float entry.
    for (uint32_t j = 0; j < 5; ++j) binds[4 * j + 3] = kBone;
    chain = emu::to_ptr<JointChain>(kChainAt);
    *chain = JointChain{};
  }
  void setup(uint8_t kind = 0, uint8_t iterations = 2) {
    chain_setup(chain, model, kFirst, kLast, Vec4{}, kBone, kBone, kind, 0.5f, iterations);
  }
  // One active frame.
  int32_t frame(const Vec4* plane = nullptr) {
    // Raised before every update because the flag is clear again once the frame is over; without
    // it the update answers 0.
    chain->flags |= kChainActive;
    const int32_t r = chain_update(chain, plane);
    chain_write_joints(chain);
    return r;
  }
  Model* model = nullptr;
  JointChain* chain = nullptr;
};

TEST_F(JointChainTest, SetUpLinksTheRunFromRootToTip) {
  setup(1);
  EXPECT_EQ(chain->mode, kChainModeFollow);
  for (uint32_t j = 0; j < 5; ++j)
    EXPECT_EQ((model_joint(model, j)->flags & kJointChainDriven) != 0, j >= kFirst && j <= kLast)
        << j;
  // The root hangs from joint 0, the first joint's parent, and never takes a correction.
  EXPECT_EQ(chain->root.anchor.get(), &world(model, 0));
  EXPECT_EQ(chain->root.predecessor.get(), &world(model, 0).row[3]);
  EXPECT_EQ(chain->joints[kFirst].predecessor.get(), &chain->root.position);
  // The pair splits a length correction between the predecessor, entry 0, and the link itself,
  // entry 1. With 0 and 1 the first link takes all of it and the root stays put; further down, 0.5
  // is the predecessor's share.
  EXPECT_EQ(chain->joints[kFirst].follow[0], 0.0f);
  EXPECT_EQ(chain->joints[kFirst].follow[1], 1.0f);
  EXPECT_EQ(chain->joints[2].follow[0], 0.5f);
  EXPECT_EQ(chain->joints[kLast].successor.get(), &chain->tip);
  EXPECT_EQ(chain->tip.predecessor.get(), &chain->joints[kLast].position);
  // Kind 1: the tip takes no correction of its own.
  EXPECT_EQ(chain->tip.follow[0], 1.0f);
  EXPECT_EQ(chain->tip.follow[1], 0.0f);
  // Three links and the tip, 10 each, give 40.
  EXPECT_FLOAT_EQ(chain_total_length(chain), 4 * kBone);
}

TEST_F(JointChainTest, FirstUpdatePutsTheLinksOnThePoseAndModeDecidesTheStep) {
  setup();
  // Even an inactive first update places the links on the pose, though it answers 0. The tip has
  // no joint of its own and lands one bone beyond joint 3, at z 50 after 40.
  EXPECT_EQ(chain_update(chain, nullptr), 0) << "inactive";
  EXPECT_EQ(dist(chain->joints[2].position, Vec4{0, 0, 3 * kBone, 1}), 0.0f);
  EXPECT_EQ(dist(chain->tip.position, Vec4{0, 0, 5 * kBone, 1}), 0.0f);
  EXPECT_EQ(frame(), 1);
  chain->mode = kChainModeSimulate;
  EXPECT_EQ(frame(), 1);
  chain->mode = 8;
  EXPECT_EQ(frame(), 2);
}

TEST_F(JointChainTest, AFreeChainHangsBelowItsRootAtItsRestLengths) {
  setup();
  frame();
  chain->mode = kChainModeSimulate;
  const Vec4 root = chain->root.position;
  // Enough frames for the swing from the horizontal pose to die down, so that the lengths below
  // are those of a hanging chain.
  for (int i = 0; i < 400; ++i) frame();
  EXPECT_LT(dist(chain->root.position, root), 1e-4f) << "the root never moves";
  const Vec4* prev = &chain->root.position;
  for (uint32_t j = kFirst; j <= kLast; ++j) {
    // Gravity keeps each link a little beyond its rest length.
    EXPECT_NEAR(dist(chain->joints[j].position, *prev), kBone, 1.0f) << j;
    EXPECT_LT(chain->joints[j].position.y, prev->y) << j;
    // The joint's world matrix sits on its link, and the skinning follows it.
    EXPECT_EQ(world(model, j).row[3].y, chain->joints[j].position.y);
    prev = &chain->joints[j].position;
  }
  EXPECT_LT(chain->tip.position.y, chain->joints[kLast].position.y);
  EXPECT_EQ(chain->flags & kChainActive, 0u);
}

// A soft landing keeps a tenth of the fall speed, -4.8 to -0.48; a hard one turns it round at nine
// tenths, -5.0 to 4.5. The sideways speed drops to a tenth in both cases, 2 to 0.2.
TEST_F(JointChainTest, LandingSpeedDecidesBetweenTouchingAndBouncing) {
  const Vec4 ground{0.0f, 1.0f, 0.0f, 0.0f};  // y = 0
  struct Case {
    float speed;
    bool hard;
    float vy_after;
  } cases[] = {{-4.8f, false, -0.48f}, {-5.0f, true, 4.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    ChainLink l;
    chain_link_init(&l, kBone, 0.5f);
    l.position = Vec4{0.0f, -1.0f, 0.0f, 1.0f};
    l.velocity = Vec4{2.0f, c.speed, 0.0f, 0.0f};
    // The ground step lifts the point onto the plane and sets the flags; the velocity is checked
    // only after the velocity step that follows.
    chain_link_ground(&l, &ground);
    EXPECT_EQ(l.position.y, 0.0f);
    EXPECT_NE(l.flags & kLinkTouching, 0u);
    EXPECT_EQ((l.flags & kLinkHardLanding) != 0, c.hard);
    chain_link_velocity(&l);
    EXPECT_NEAR(l.velocity.y, c.vy_after, 1e-5f);
    EXPECT_NEAR(l.velocity.x, 0.2f, 1e-6f);
  }
}

TEST_F(JointChainTest, WithoutAPlaneNothingTouchesTheGround) {
  ChainLink l;
  chain_link_init(&l, kBone, 0.5f);
  l.flags = kLinkStageGround;
  // The link holds a plane of its own and lies 50 below it, so this shows that a null argument
  // wins over the stored plane.
  l.plane = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  l.position = Vec4{0.0f, -50.0f, 0.0f, 1.0f};
  chain_link_ground(&l, nullptr);
  EXPECT_EQ(l.flags & kLinkTouching, 0u);
  EXPECT_EQ(l.position.y, -50.0f);
}

TEST_F(JointChainTest, BlendsReachTheTargetOnTheLastStepAndLockedLinksKeepTheirLength) {
  setup();
  // Zero steps means at once: the length is set and no blend is left running.
  chain_blend_length(chain, 2, 20.0f, 0);
  EXPECT_EQ(chain->joints[2].length, 20.0f);
  EXPECT_EQ(chain->joints[2].flags & kLinkLengthBlend, 0u);

  // From 20 to 30 in two steps passes through 25. The flag outlives the step that reaches 30, so a
  // third step is needed before the blend counts as done, and that step also turns
  // hold_after_blend into hold.
  chain_blend_length(chain, 2, 30.0f, 2);
  EXPECT_EQ(chain_blend_done(chain, kChainJoints), 0);
  chain_link_blend_length_step(&chain->joints[2]);
  EXPECT_FLOAT_EQ(chain->joints[2].length, 25.0f);
  chain_link_blend_length_step(&chain->joints[2]);
  EXPECT_FLOAT_EQ(chain->joints[2].length, 30.0f);
  EXPECT_NE(chain->joints[2].flags & kLinkLengthBlend, 0u) << "cleared on the step after";
  chain->joints[2].hold_after_blend = 1;
  chain_link_blend_length_step(&chain->joints[2]);
  EXPECT_EQ(chain->joints[2].flags & kLinkLengthBlend, 0u);
  EXPECT_EQ(chain->joints[2].hold, 1u);
  EXPECT_EQ(chain_blend_done(chain, kChainJoints), 1);

  for (int32_t selector : {2, kChainJoints, kChainAll}) {
    SCOPED_TRACE(selector);
    chain->joints[2].flags = kLinkLengthLocked;
    chain->joints[2].length = 7.0f;
    chain_blend_length(chain, selector, 50.0f, 0);
    chain_restore_length(chain, selector, 0);
    EXPECT_EQ(chain->joints[2].length, 7.0f);
  }
  // The last two selectors blended this link to 50 as well, and the restore brought it back to 10.
  EXPECT_EQ(chain->joints[3].length, kBone) << "an unlocked link was restored to its base";
  // Selector -4 reaches the root and the tip too; -3 does not.
  chain_set_gravity(chain, kChainJoints, -3.0f);
  EXPECT_EQ(chain->tip.gravity, -1.6f);
  chain_set_gravity(chain, kChainAll, -3.0f);
  EXPECT_EQ(chain->tip.gravity, -3.0f);
  EXPECT_EQ(chain->root.gravity, -3.0f);
}

TEST_F(JointChainTest, KindOneStraightensAlongTheRootToTipLine) {
  setup(1, 0);
  frame();
  // The tip shares the root's z, so the line runs straight down. Straightening pulls it in from
  // 300 below to the total of 40, with the joints at 10, 20 and 30 below the root.
  chain->tip.position = Vec4{0.0f, -300.0f, kBone, 1.0f};
  chain_straighten(chain);
  const Vec4 root = chain->root.position;
  const float total = chain_total_length(chain);
  EXPECT_NEAR(dist(chain->tip.position, root), total, 1e-3f);
  for (uint32_t j = kFirst; j <= kLast; ++j) {
    EXPECT_NEAR(chain->joints[j].position.z, root.z, 1e-4f) << j;
    EXPECT_NEAR(chain->joints[j].position.y, root.y - kBone * float(j - kFirst + 1), 1e-3f) << j;
  }
}

TEST_F(JointChainTest, OrientationPointsAtTheSuccessorAndStretchesByTheBone) {
  setup();
  frame();
  ChainLink& l = chain->joints[2];
  l.position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  // The successor is 20 away along -z, twice the rest length. Row 2 is therefore -1 as a unit
  // direction and -2 when stretched; the shorter-only flag ignores a ratio above 1, and backward
  // flips the sign.
  chain->joints[3].position = Vec4{0.0f, 0.0f, -20.0f, 1.0f};
  struct Case {
    uint32_t flags;
    float row2_z;
  } cases[] = {{0, -1.0f},
               {kLinkStretch, -2.0f},
               {kLinkStretch | kLinkStretchShorterOnly, -1.0f},
               {kLinkOrientBackward, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    l.flags = c.flags;
    chain_link_orient(&l);
    const Mat4& m = *l.joint_matrix;
    EXPECT_NEAR(m.row[2].z, c.row2_z, 1e-5f);
    // Row 0 is square to the anchor's y axis and to row 2.
    EXPECT_NEAR(m.row[0].x * m.row[2].x + m.row[0].y * m.row[2].y + m.row[0].z * m.row[2].z, 0.0f,
                1e-5f);
  }
  l.flags = kLinkNoOrient;
  const Mat4 before = *l.joint_matrix;
  // Moving the successor would turn the link, so an unchanged matrix proves the flag is obeyed.
  chain->joints[3].position = Vec4{5.0f, 0.0f, 0.0f, 1.0f};
  chain_link_orient(&l);
  EXPECT_EQ(*l.joint_matrix, before);
}

TEST_F(JointChainTest, WritingBackGivesEveryJointItsSkinningMatrix) {
  setup();
  frame();
  chain->mode = kChainModeSimulate;
  for (int i = 0; i < 10; ++i) frame();
  const Mat4* skin =
      emu::to_ptr<Mat4>(model->skinning != 0 ? model->skinning : model->buffer[0].skinning);
  ASSERT_NE(skin, nullptr);
  for (uint32_t j = kFirst; j <= kLast; ++j) {
    Mat4 want;
    Vu0MultiplyMatrix(want, world(model, j), model_joint(model, j)->inverse_bind);
    EXPECT_EQ(skin[j], want) << j;
  }
  // The joint the root hangs from turns toward the first link.
  Vec4 d{chain->joints[kFirst].position.x - world(model, 0).row[3].x,
         chain->joints[kFirst].position.y - world(model, 0).row[3].y,
         chain->joints[kFirst].position.z - world(model, 0).row[3].z, 0.0f};
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  EXPECT_NEAR(world(model, 0).row[2].y, d.y / len, 1e-4f);
}

// A set-up refused for its joints leaves the chain refused, not running with the links of its
// earlier set-up: the update answers 0 without a pose reset and writing back changes nothing.
TEST_F(JointChainTest, ARefusedSetUpStopsAChainSetUpBefore) {
  struct Case {
    uint32_t first, last;
  } cases[] = {{1, 32}, {3, 2}, {1, 5}};  // past the slots, reversed, past the model's joints
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    // gtest runs SetUp once per test, so each case calls it again to start from a cleared chain.
    SetUp();
    setup();
    ASSERT_EQ(frame(), 1);
    chain_setup(chain, model, c.first, c.last, Vec4{}, kBone, kBone, 0, 0.5f, 2);
    // Taken after the refused set-up, so the comparison covers just the update and the write-back.
    const Mat4 world_before = world(model, 0);
    const Vec4 joint_before = chain->joints[2].position;
    // With the flag raised, the 0 below comes from the refusal and not from an inactive chain.
    chain->flags |= kChainActive;
    EXPECT_EQ(chain_update(chain, nullptr), 0);
    chain_write_joints(chain);
    EXPECT_EQ(world(model, 0), world_before);
    EXPECT_EQ(chain->joints[2].position.z, joint_before.z);
  }
}

}  // namespace

TEST_F(JointChainTest, ABindHoldsItsPointsAndSpringsUntilReleased) {
  setup();
  // Puts the springs at 0.3 first, so that a spring of 1 later can only come from the bind.
  chain_set_base_spring(chain, kChainAll, 0.3f);
  chain_restore_spring(chain, kChainAll, 0);
  Mat4* matrix = emu::to_ptr<Mat4>(kChainAt + sizeof(JointChain));
  Vec4* points = reinterpret_cast<Vec4*>(matrix + 1);
  points[0] = {0, 14, 22, 1};
  points[1] = {0, 14, -23, 1};
  // A release while the mode word is 0 leaves the chain alone.
  chain->mode = 0;
  // An arbitrary count that a release would reset to 0.
  chain->owner.path_count = 5;
  chain_bind_release(chain);
  EXPECT_EQ(chain->owner.path_count, 5);

  chain_bind_set(chain, nullptr, matrix, points, 2, 0);
  // The chain keeps the addresses of the matrix and the points, so both must stay in place while
  // it is bound.
  EXPECT_EQ(chain->owner.target_matrix.get(), matrix);
  EXPECT_EQ(chain->owner.path.get(), points);
  EXPECT_EQ(chain->owner.path_count, 2);
  EXPECT_EQ(chain->mode, 0u) << "set alone does not bind";
  chain_bind_start(chain);
  EXPECT_EQ(chain->mode, kChainModeWrap);
  for (uint32_t j = kFirst; j <= kLast; ++j) EXPECT_EQ(chain->joints[j].spring, 1.0f) << j;
  EXPECT_EQ(chain->tip.spring, 1.0f);
  EXPECT_NE(chain->root.spring, 1.0f) << "the root keeps its spring";

  chain_bind_release(chain);
  EXPECT_EQ(chain->mode, 0u);
  EXPECT_EQ(chain->owner.path_count, 0);
  EXPECT_EQ(chain->owner.target_matrix.get(), nullptr);
}
