// The layered controller's operations: keep, begin frame, start with its flags, and the step's
// root motion.
#include <gtest/gtest.h>

#include <cmath>

#include "class/motion_layers_fixture.h"

namespace {

using namespace motion_layers_test;

class MotionLayersOpsTest : public LayeredFixture {
 protected:
  void SetUp() override {
    LayeredFixture::SetUp();
    motion_layers_assign(c, 0, 1, 255, 255);
    // Motion 0: four frames, the root moving x by one a frame (root channel), events per frame.
    MotionRecordSpec walk;
    walk.frames = 4;
    walk.channels.push_back(
        {kChannelRoot | kChannelTranslation, 0, ramp(3, Vec4{0, 0, 0, 1}, Vec4{3, 0, 0, 1})});
    walk.channels.push_back({kChannelRotation, 2, constant(0.5f, 0, 0)});
    walk.events = {0x1, 0x2, 0x4, 0x8};
    // Motion 1: two frames, no root channel.
    MotionRecordSpec still;
    still.frames = 2;
    still.channels.push_back({kChannelRotation, 2, constant(0, 0.25f, 0)});
    still.events = {0x10, 0x20};
    b = bank({walk, still});
  }
  uint32_t start(uint32_t code, uint32_t flags) { return motion_ops(c).start(c, b, code, flags); }
  uint32_t b = 0;
};

TEST_F(MotionLayersOpsTest, KeepAndBeginFrame) {
  EXPECT_EQ(motion_ops(c).keep(c, 2), kLayerNoMotion);  // no layer
  ASSERT_EQ(start(motion_code(0), 0), 1u);
  MotionLayer* l = layer(0);
  JointRecord* r = emu::to_ptr<JointRecord>(l->joint_records);
  r[1].flags = kJointRecordSampled;
  motion_ops(c).begin_frame(c);
  EXPECT_EQ(l->flags & 0x8u, 0u);
  EXPECT_EQ(r[1].flags, 0u);

  l->state = 5;
  EXPECT_EQ(motion_ops(c).keep(c, 0), 5u);
  EXPECT_NE(l->flags & 0x8u, 0u);
  l->flags |= 0x10;
  EXPECT_EQ(motion_ops(c).keep(c, 0), 1u);  // only the low two bits at speed 256
  l->speed = 128;
  EXPECT_EQ(motion_ops(c).keep(c, 0), 5u);

  // A held layer does not advance.
  motion_ops(c).begin_frame(c);
  l->flags |= 0x80000;
  const int32_t p = l->position;
  EXPECT_EQ(motion_ops(c).keep(c, 0), 0u);
  EXPECT_EQ(l->flags & 0x8u, 0u);
  Vec4 root{0, 0, 0, 1};
  EXPECT_EQ(motion_ops(c).step(c, &root), 0u);
  EXPECT_EQ(l->position, p);
}

TEST_F(MotionLayersOpsTest, StartFrames) {
  struct Case {
    const char* name;
    uint32_t code;
    int32_t position;
    uint32_t event;
  } cases[] = {
      {"frame 2", motion_code(0, 0, 2), 512, 0x4},
      {"0xFFFF is the last frame", 0xffff0000u, 768, 0x8},
      {"past the end: the last frame", motion_code(0, 0, 9), 768, 0x8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(start(k.code, 0), 1u);
    const MotionLayer* l = layer(0);
    EXPECT_EQ(l->position, k.position);
    EXPECT_EQ(l->shown_frame, k.position >> 8);
    EXPECT_EQ(l->end_position, 768);
    EXPECT_EQ(l->speed, 256);
    EXPECT_EQ(l->event, k.event);
    EXPECT_EQ(l->root_channel, 0);
    // Published: track 0's layer.
    EXPECT_EQ(c->frame, k.position >> 8);
    EXPECT_EQ(c->event, k.event);
    EXPECT_EQ(c->last_frame, 3);
  }
}

TEST_F(MotionLayersOpsTest, MissingMotionClearsTheLayer) {
  ASSERT_EQ(start(motion_code(0), 0), 1u);
  EXPECT_EQ(start(motion_code(5), 0), 0u);
  EXPECT_EQ(layer(0)->record, 0u);
  Vec4 root{0, 0, 0, 1};
  layer(0)->flags |= 0x8;
  motion_ops(c).step(c, &root);
  EXPECT_EQ(layer(0)->state, kLayerNoMotion);
  EXPECT_EQ(start(motion_code(0), 3), 0u);  // track 3 has no layer
}

TEST_F(MotionLayersOpsTest, SameMotionWithFlag0x10GoesOn) {
  ASSERT_EQ(start(motion_code(0), 0x10), 1u);
  layer(0)->position = 300;
  layer(0)->flags &= ~0x8u;
  EXPECT_EQ(start(motion_code(0), 0x10), 0u);
  EXPECT_EQ(layer(0)->position, 300);
  EXPECT_NE(layer(0)->flags & 0x8u, 0u);
  // Another direction of play restarts it.
  EXPECT_EQ(start(motion_code(0), 0x90), 1u);
  EXPECT_EQ(layer(0)->position, 0);
  // Without the flag it restarts.
  layer(0)->position = 300;
  EXPECT_EQ(start(motion_code(0), 0), 1u);
  EXPECT_EQ(layer(0)->position, 0);
}

TEST_F(MotionLayersOpsTest, BlendSetUp) {
  motion_layers_assign(c, 0, 1, 0, 255);  // track 2 plays layer 0 as well
  joint(2)->flags |= kJointMaskA;
  for (uint32_t j = 0; j < kJoints; ++j) {
    joint(j)->local.row[3] = Vec4{float(j), 0, 0, 1};
    joint(j)->blend_source = Mat4{};
  }
  struct Case {
    const char* name;
    uint32_t code, flags, controller_flags;
    float total, remaining;
    bool saved2, saved3;
  } cases[] = {
      {"blend of 4", motion_code(0, 4), 0, 0, 4, 3, true, true},
      {"masked to flag 0x4", motion_code(0, 4), 0x4, 0, 4, 3, true, false},
      {"controller skips it", motion_code(0, 4), 0, kMotionSkipBlend, 0, 0, false, false},
      {"overlay", motion_code(0, 4), 0x2, 0, 0, 0, false, false},
      {"no blend set-up", motion_code(0, 4), 0x20, 0, 9, 9, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    layer(0)->blend_total = layer(0)->blend_remaining = 9;
    for (uint32_t j = 0; j < kJoints; ++j) joint(j)->blend_source = Mat4{};
    c->flags = k.controller_flags;
    ASSERT_EQ(start(k.code, k.flags), 1u);
    EXPECT_EQ(layer(0)->blend_total, k.total);
    EXPECT_EQ(layer(0)->blend_remaining, k.remaining);
    EXPECT_EQ(joint(2)->blend_source.row[3].x, k.saved2 ? 2.0f : 0.0f);
    EXPECT_EQ(joint(3)->blend_source.row[3].x, k.saved3 ? 3.0f : 0.0f);
    EXPECT_EQ(c->flags & kMotionSkipBlend, 0u);
  }
}

TEST_F(MotionLayersOpsTest, PreviousRootSampleAtStart) {
  struct Case {
    const char* name;
    uint32_t code, flags;
    float prev;
    uint32_t state;
  } cases[] = {
      {"default: at the start", motion_code(0, 0, 2), 0, 2, 0},
      {"frame 0: zero", motion_code(0, 0, 0), 0, 0, 0},
      {"0x800 at frame 0", motion_code(0, 0, 0), 0x800, 0, 0},
      {"0x2000: zero", motion_code(0, 0, 2), 0x2000, 0, 0},
      {"0x1000: one step back", motion_code(0, 0, 2), 0x1000, 1, 0},
      {"0x1000 from frame 0 wraps", motion_code(0, 0, 0), 0x1000, 3, 4},
      {"0x1000 backwards", motion_code(0, 0, 2), 0x1080, 3, 0},
      {"0x1000 backwards past the end wraps", 0xffff0000u, 0x1080, 0, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    layer(0)->state = 7;
    ASSERT_EQ(start(k.code, k.flags), 1u);
    EXPECT_NEAR(layer(0)->root_last[0], 3.0f, 1e-5f);
    EXPECT_NEAR(layer(0)->root_prev[0], k.prev, 1e-5f);
    EXPECT_EQ(layer(0)->state, k.state);
  }
  // 0x4000 keeps the state word.
  layer(0)->state = 7;
  ASSERT_EQ(start(motion_code(0, 0, 2), 0x4000), 1u);
  EXPECT_EQ(layer(0)->state, 7u);
  // Without a root channel the root vectors are zero.
  ASSERT_EQ(start(motion_code(1), 0), 1u);
  EXPECT_EQ(layer(0)->root_channel, 255);
  EXPECT_EQ(layer(0)->root_last[0] + layer(0)->root_prev[0] + layer(0)->root_delta[0], 0.0f);
}

TEST_F(MotionLayersOpsTest, StepMovesTheRootByTrack0TurnedByTheModel) {
  calc_rot_matrix_y(model->root, 1024);  // a quarter turn: x goes to +-z
  ASSERT_EQ(start(motion_code(0, 0, 1), 0x40), 1u);
  Vec4 root{10, 0, 0, 1};
  EXPECT_EQ(frame(&root), 1u);
  // The first step samples frame 1 against the start's sample there: no motion yet.
  EXPECT_NEAR(root.x, 10.0f, 1e-5f);
  frame(&root);  // frame 2: one unit along the turned x
  EXPECT_NEAR(root.x, 10.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(root.z), 1.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(c->root_step[2]), 1.0f, 1e-4f);
  EXPECT_EQ(c->frame, 3);  // published after the advance

  // Without flag 0x40 the object does not move.
  ASSERT_EQ(start(motion_code(0, 0, 1), 0), 1u);
  frame(&root);
  frame(&root);
  EXPECT_NEAR(std::fabs(root.z), 1.0f, 1e-4f);
  EXPECT_EQ(c->root_step[3], 1.0f);
}

TEST_F(MotionLayersOpsTest, PlacingStartSetsTheObjectPosition) {
  ASSERT_EQ(start(motion_code(0, 0, 2), 0x10040), 1u);
  EXPECT_EQ(layer(0)->flags & 0x30008u, 0x30008u);
  Vec4 root{10, 5, 0, 1};
  frame(&root);
  EXPECT_NEAR(root.x, 2.0f, 1e-5f);  // the motion's root at frame 2
  EXPECT_NEAR(root.y, 0.0f, 1e-5f);
  EXPECT_EQ(layer(0)->flags & 0x20000u, 0u);
  frame(&root);
  EXPECT_NEAR(root.x, 3.0f, 1e-5f);
}

TEST_F(MotionLayersOpsTest, RootBlendsAndPostureFactors) {
  motion_layers_assign(c, 0, 1, 2, 255);
  // Track 2 plays the same motion backwards: its delta is -1 a frame, track 0's +1. Linear:
  // lerped by the weight; by length and direction: the lengths agree and the direction is
  // still +x.
  struct Case {
    uint32_t flag;
    float x;
  } cases[] = {{0x200, 1.0f - 0.25f * 2}, {0x400, 1.0f}};
  Vec4 root{0, 0, 0, 1};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flag);
    root = Vec4{0, 0, 0, 1};
    ASSERT_EQ(start(motion_code(0, 0, 1), 0x40), 1u);
    ASSERT_EQ(start(motion_code(0, 0, 2), 0x2 | 0x80 | k.flag), 1u);
    frame(&root, {0, 2});
    motion_set_blend_weight(c, 0.25f, 2);
    frame(&root, {0, 2});
    EXPECT_NEAR(root.x, k.x, 1e-4f);
  }

  // The posture's side factor scales x, its lift raises the base unless the posture is held.
  PostureBlock posture{};
  posture.side = 0.5f;
  posture.front = 1.0f;
  posture.lift = 2.0f;
  PostureBlock* p = emu::to_ptr<PostureBlock>(motion_test::kDataAt + 0x10000);
  *p = posture;
  c->posture = p;
  c->flags |= kMotionPostureActive;
  root = Vec4{0, 0, 0, 1};
  ASSERT_EQ(start(motion_code(0, 0, 1), 0x40), 1u);
  frame(&root, {0});
  frame(&root, {0});
  EXPECT_NEAR(root.x, 0.5f, 1e-4f);
  EXPECT_NEAR(root.y, 4.0f, 1e-4f);
  c->flags |= kMotionPostureHeld;
  frame(&root, {0});
  EXPECT_NEAR(root.y, 4.0f, 1e-4f);
}

TEST_F(MotionLayersOpsTest, StartCallbackGetsThePoseOfTheLayer) {
  static Mat4* seen_pose;
  static uint32_t seen_user;
  static const MotionLayerCallback table[] = {
      nullptr, [](MotionControllerLayers*, Mat4* pose, uint32_t user, float) {
        seen_pose = pose;
        seen_user = user;
      }};
  motion_layers_set_callbacks(table, 2);
  c->callback[0] = 1;
  c->callback_user[0] = 77;
  ASSERT_EQ(start(motion_code(1), 0x3), 0u);  // track 3: no layer, no call
  EXPECT_EQ(seen_user, 0u);
  motion_layers_assign(c, 0, 1, 255, 2);
  ASSERT_EQ(start(motion_code(1), 0x3), 1u);
  EXPECT_EQ(seen_pose, motion_pose_buffer(1));
  EXPECT_EQ(seen_user, 77u);
  // The sample callback after the layer's channels, with its own user word.
  c->callback[0] = 0;
  c->callback[1] = 1;
  c->callback_user[1] = 78;
  seen_pose = nullptr;
  Vec4 root{0, 0, 0, 1};
  frame(&root, {3});
  EXPECT_EQ(seen_pose, motion_pose_buffer(1));
  EXPECT_EQ(seen_user, 78u);
  motion_layers_set_callbacks(nullptr, 0);
}

TEST_F(MotionLayersOpsTest, BackwardPassWrapsWithContinuousRoot) {
  ASSERT_EQ(start(motion_code(0, 0, 0), 0x80 | 0x40), 1u);
  Vec4 root{0, 0, 0, 1};
  frame(&root);  // samples frame 0, wraps to the end
  EXPECT_EQ(layer(0)->state, kLayerWrappedBackwards);
  EXPECT_EQ(layer(0)->position, 768);
  EXPECT_NEAR(root.x, 0.0f, 1e-5f);
  frame(&root);  // frame 3 against frame 0 plus the last-frame sample: no jump
  EXPECT_NEAR(root.x, 0.0f, 1e-5f);
  const uint32_t states[3] = {0, kLayerReachedStart, kLayerWrappedBackwards};
  for (uint32_t s : states) {
    frame(&root);
    EXPECT_EQ(layer(0)->state, s);
  }
  // One whole pass backwards moves by minus the last-frame root sample.
  EXPECT_NEAR(root.x, -3.0f, 1e-4f);
}

}  // namespace
