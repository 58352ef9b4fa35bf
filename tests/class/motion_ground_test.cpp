#include <gtest/gtest.h>

#include <cmath>

#include "class/c_motion_data.h"
#include "class/c_motion_services.h"
#include "expect_near.h"
#include "motion_fixture.h"

namespace {

using motion_test::MotionFixture;

// A flat floor at g_floor_y (surface id g_surface) under every probe, and a segment test that
// hits it.
float g_floor_y = 0;
uint32_t g_surface = 0x1234;
int g_probes = 0;
const CollisionQueryHooks kFlatFloor{
    [](CollisionBody* body, CollisionWorld*, float* height, Vec4* plane) -> int32_t {
      ++g_probes;
      if (body->start.y < g_floor_y || body->end.y > g_floor_y) return -1;
      body->floor = g_surface;
      *height = g_floor_y;
      *plane = Vec4{0, 1, 0, -g_floor_y};
      return 1;
    },
    [](CollisionBody* body, CollisionWorld*, Vec4* hit, Vec4* plane, uint32_t* mask) -> int32_t {
      if (*mask != kCollisionMaskFloors || body->start.y < g_floor_y || body->end.y > g_floor_y)
        return 0;
      *hit = Vec4{body->start.x, g_floor_y, body->start.z, 1};
      *plane = Vec4{0, 1, 0, 0};
      return 1;
    }};

class MotionGroundTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    g_floor_y = 0;
    g_surface = 0x1234;
    g_probes = 0;
    collision_set_query_hooks(&kFlatFloor);
  }
  void TearDown() override { collision_set_query_hooks(nullptr); }

  // A plane through the origin rising along z: y = slope x z.
  static void slope_plane(MotionController* c, float slope) {
    const float len = std::sqrt(1 + slope * slope);
    c->plane[0] = 0;
    c->plane[1] = 1 / len;
    c->plane[2] = -slope / len;
    motion_set_ground_plane_point(c, 0, 0, 0);
    c->plane_valid = 0;
  }
};

TEST_F(MotionGroundTest, PlaneFromAPointKeepsTheNormalAndStoresOneOverY) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m);
  c->plane[0] = 0.6f;
  c->plane[1] = 0.8f;
  c->plane[2] = 0;
  motion_set_ground_plane_point(c, 1, 2, 3);
  EXPECT_FLOAT_EQ(c->plane[3], -(0.6f + 1.6f));
  EXPECT_FLOAT_EQ(c->plane[1], 1.25f);
}

TEST_F(MotionGroundTest, PlaneFromAProbeUnderJointZero) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m);
  emu::to_ptr<Mat4>(m->world)->row[3] = Vec4{4, 250, 6, 1};
  g_floor_y = 10;
  motion_probe_ground_plane(c);
  EXPECT_EQ(c->plane_valid, 0);
  EXPECT_FLOAT_EQ(c->plane[3], -10);
  EXPECT_FLOAT_EQ(c->plane[1], 1);
  // More than 300 below: nothing found, no plane.
  g_floor_y = -60;
  motion_probe_ground_plane(c);
  EXPECT_EQ(c->plane_valid, -1);
}

// A model without joints has no joint 0 to probe under, whatever its world pointer names.
TEST_F(MotionGroundTest, ModelWithoutJointsHasNoPlane) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m);
  emu::to_ptr<Mat4>(m->world)->row[3] = Vec4{4, 250, 6, 1};
  g_floor_y = 10;
  m->joint_count = 0;
  motion_probe_ground_plane(c);
  EXPECT_EQ(c->plane_valid, -1);
}

TEST_F(MotionGroundTest, PostureFactorsReachTheirTargetsInExactlyEightFrames) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m, kMotionOptionPosture);
  c->flags |= kMotionPosturePlaneHeights;
  slope_plane(c, 0.25f);  // the front points lie 12.5 above and below
  const Vec4 reference{0, 0, 0, 1};
  auto frame = [&] {
    Vec4 position{0, -1, 0, 1};
    motion_adapt_to_ground(c, 1, 0, &position, &reference);
    return position;
  };
  for (int i = 0; i < 12; ++i) frame();  // settled below the reference, walking slowly
  PostureBlock* p = c->posture.get();
  EXPECT_EQ(p->mode, kPostureBelow);
  EXPECT_NEAR(p->front, 1 - 12.5f / 60 * 0.7f, 1e-5f);
  EXPECT_NEAR(p->lift, 12.5f * 0.22f, 1e-5f);
  EXPECT_EQ(p->side, 1.0f);
  EXPECT_TRUE(c->flags & kMotionPostureActive);
  // Moving fast: mode 3 and its targets, reached on the eighth frame and not before.
  c->root_step[0] = 3;
  const float start_front = p->front, start_lift = p->lift;
  const float front = 1 - 12.5f / 60 * 0.6f, lift = 12.5f * 0.09f;
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const Vec4 pos = frame();
    EXPECT_EQ(p->mode, kPostureBelowFast);
    const float m8 = float(8 - k) / 8;
    EXPECT_NEAR(p->front, start_front * m8 + front * (1 - m8), 1e-5f);
    EXPECT_NEAR(p->lift, start_lift * m8 + lift * (1 - m8), 1e-5f);
    EXPECT_NEAR(pos.y, -1 - p->lift, 1e-5f);
    if (k < 8) {
      EXPECT_NE(p->front, front);
    }
  }
  EXPECT_NEAR(p->front, front, 1e-6f);
  frame();
  EXPECT_NEAR(p->front, front, 1e-6f);
}

TEST_F(MotionGroundTest, PostureProbesTheFloorWithoutPlaneHeights) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m, kMotionOptionPosture);
  slope_plane(c, 0.25f);
  g_floor_y = -20;  // the object stands on 0: every point differs by 20
  const Vec4 reference{0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) {
    Vec4 position{0, 0.05f, 0, 1};
    motion_adapt_to_ground(c, 1, 0, &position, &reference);
  }
  EXPECT_EQ(g_probes, 36);
  EXPECT_NEAR(c->posture->side, 1 - 20.0f / 60 * 0.7f, 1e-5f);
  EXPECT_NEAR(c->posture->front, 1 - 20.0f / 60 * 0.7f, 1e-5f);
}

TEST_F(MotionGroundTest, LevelGroundHeldPostureOrOffTurnsTheProbeOff) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m, kMotionOptionPosture);
  c->flags |= kMotionPosturePlaneHeights;
  const Vec4 reference{0, 0, 0, 1};
  Vec4 position{0, 0, 0, 1};
  slope_plane(c, 0.01f);  // within two degrees of level
  motion_adapt_to_ground(c, 1, 0, &position, &reference);
  EXPECT_EQ(c->posture->mode, kPostureOff);
  EXPECT_FALSE(c->flags & kMotionPostureActive);
  slope_plane(c, 0.25f);
  motion_posture_hold(c);
  EXPECT_EQ(c->flags & kMotionPostureHeld, kMotionPostureHeld);
  motion_adapt_to_ground(c, 1, 0, &position, &reference);
  EXPECT_EQ(c->posture->target_front, 1.0f);
  motion_posture_reset(c);
  c->posture->lift = 3;
  motion_adapt_to_ground(c, 0, 0, &position, &reference);
  EXPECT_EQ(c->posture->lift, 0.0f);
  EXPECT_EQ(c->posture->front, 1.0f);
}

TEST_F(MotionGroundTest, FootSlotsNeedABlockAndASlotBelowEight) {
  Model* m = chain_model(2);
  const GroundSlotRecord r{0, 1, 1, 0, 0};
  MotionController* none = make(2, m);
  EXPECT_EQ(motion_foot_ik_set(none, 0, &r, 0, 0, 0), 0u);
  MotionController* c = make(2, m, kMotionOptionGroundContact);
  EXPECT_EQ(motion_foot_ik_set(c, 8, &r, 0, 0, 0), 0u);
  EXPECT_EQ(motion_foot_ik_set(c, 7, &r, 0, 0, 0), 1u);
  EXPECT_EQ(c->ground->blend_length[7], 1);
  EXPECT_EQ(c->ground->surface[7], -1);
}

TEST_F(MotionGroundTest, FootAlignsItsAxisToTheFloorOverTheBlend) {
  Model* m = chain_model(2);
  MotionController* c = make(2, m, kMotionOptionGroundContact);
  // Foot (joint 1) tilted by 30 degrees about z, one unit above joint 0.
  const float cs = std::cos(0.5235988f), sn = std::sin(0.5235988f);
  ModelJoint* foot = model_joint(m, 1);
  foot->local = Mat4{{{cs, sn, 0, 0}, {-sn, cs, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}}};
  const Mat4 tilted = foot->local;
  g_floor_y = -0.5f;
  const GroundSlotRecord r{0, 1, 1, 0, 0};  // joint 1, axis row 1, row order 0
  ASSERT_EQ(motion_foot_ik_set(c, 0, &r, 0, 1, 2), 1u);
  motion_foot_ik_enable(c, 0);
  Vec4 position{0, 0, 0, 1};
  motion_foot_ik_update(c, &position);  // the delay frame: nothing moves
  EXPECT_EQ(foot->local, tilted);
  motion_foot_ik_update(c, &position);  // new surface: blend restarts over 2 frames
  EXPECT_EQ(c->ground->surface[0], 0x1234);
  EXPECT_EQ(motion_foot_ik_idle(c), 0u);
  EXPECT_NE(foot->local, tilted);
  motion_foot_ik_update(c, &position);
  EXPECT_EQ(motion_foot_ik_idle(c), 1u);
  // Row 1 points from the contact point up to the joint; the other rows are rebuilt.
  test::expect_rows_near(foot->local,
                         Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}}}, 4);
  // Another surface under the foot blends again from the pose it has.
  g_surface = 0x99;
  motion_foot_ik_update(c, &position);
  EXPECT_EQ(motion_foot_ik_idle(c), 0u);
  motion_foot_ik_disable(c);
  EXPECT_EQ(motion_foot_ik_idle(c), 1u);
}

}  // namespace
