#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pause.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_manager.h"
#include "obj_object_fixture.h"

namespace {

using namespace obj_test;

// Joints 0, 1 and 2 stand 10, 20 and 30 units up, unturned: the reference joint 0 looks along
// +z with +y up, and the aim joint 1's animated z axis is +z too.
constexpr uint32_t kRef = 0, kAim = 1;
constexpr float kAimY = 20.0f;

float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class ObjLookAt : public ::testing::Test {
 protected:
  void SetUp() override {
    system_reset();
    model = skeleton(3);
    o = object(model);
  }
  Model* model = nullptr;
  GameObject* o = nullptr;
};

TEST_F(ObjLookAt, OneFrameOfAiming) {
  struct Case {
    const char* what;
    bool first;  // the target was set this frame
    Vec4 aim;    // before the update
    Vec4 target;
    Vec4 want;
  } cases[] = {
      // 0.15 of the direction to a target ahead: (0, 0, 1) + 0.15 (0.6, 0, 0.8).
      {"toward the target", true, {0, 0, 1, 0}, {6, kAimY, 8, 1}, {0.0801f, 0, 0.99679f, 0}},
      // D . F = 0.0499 < 0.1: only 0.1 of the joint's own axis, no pull to the side.
      {"target behind the reference", true, {0, 0, 1, 0}, {10, kAimY, 0.5f, 1}, {0, 0, 1, 0}},
      // Relaxing by 1/8 of the animated axis: (1, 0, 0.125), then f = 0.125 < 0.2 lifts z to 0.2.
      {"kept in front", false, {1, 0, 0, 0}, {0, 0, 0, 1}, {0.98058f, 0, 0.19612f, 0}},
      // g = 0.8 > 0.65 after the relax (0, 0.8, 0.725): y comes down to 0.65.
      {"upward swing limited", false, {0, 0.8f, 0.6f, 0}, {0, 0, 0, 1}, {0, 0.66753f, 0.74456f, 0}},
      // g = -0.8 < -0.65 x 0.725: y comes up to -0.47125.
      {"downward swing limited",
       false,
       {0, -0.8f, 0.6f, 0},
       {0, 0, 0, 1},
       {0, -0.54499f, 0.83845f, 0}},
  };
  for (const Case& c : cases) {
    o->look_at = LookAtBlock{1, uint8_t(c.first), kAim + 1, kRef + 1, c.target, c.aim};
    obj_look_at_update(o);
    const Vec4& a = o->look_at.aim;
    EXPECT_NEAR(a.x, c.want.x, 1e-4f) << c.what;
    EXPECT_NEAR(a.y, c.want.y, 1e-4f) << c.what;
    EXPECT_NEAR(a.z, c.want.z, 1e-4f) << c.what;
    EXPECT_EQ(o->look_at.first_frame, 0) << c.what;
    EXPECT_EQ(o->look_at.active, 1) << c.what;
  }
}

TEST_F(ObjLookAt, SetStartsFromTheAnimatedAxisOnlyWhenIdle) {
  world(model, kAim).row[2] = Vec4{0.0f, 0.6f, 0.8f, 0.0f};
  obj_look_at_set(o, kAim, kRef, Vec4{1.0f, 2.0f, 3.0f, 0.0f});
  const LookAtBlock& la = o->look_at;
  EXPECT_EQ(la.active, 1);
  EXPECT_EQ(la.first_frame, 1);
  EXPECT_EQ(la.aim_joint, kAim + 1);
  EXPECT_EQ(la.ref_joint, kRef + 1);
  EXPECT_FLOAT_EQ(la.target.w, 1.0f);
  EXPECT_FLOAT_EQ(la.aim.y, 0.6f);
  o->look_at.aim = Vec4{1.0f, 0.0f, 0.0f, 0.0f};
  obj_look_at_set(o, kAim, kRef, Vec4{1.0f, 2.0f, 3.0f, 1.0f});
  EXPECT_FLOAT_EQ(la.aim.x, 1.0f);  // a running look-at keeps its aim

  obj_look_at_set(o, 3, kRef, Vec4{});  // joint 3 is past the model: nothing changes
  EXPECT_EQ(la.aim_joint, kAim + 1);
  GameObject* bare = object();
  obj_look_at_set(bare, kAim, kRef, Vec4{});
  EXPECT_EQ(bare->look_at.active, 0);
}

TEST_F(ObjLookAt, WithoutANewTargetItRelaxesAnEighthAFrameAndEnds) {
  const Vec4 Z{0.0f, 0.0f, 1.0f, 0.0f};
  obj_look_at_set(o, kAim, kRef, Vec4{20.0f, kAimY, 10.0f, 1.0f});
  for (int i = 0; i < 30; ++i) {  // tracked every frame: it turns toward the target and holds
    obj_look_at_set(o, kAim, kRef, Vec4{20.0f, kAimY, 10.0f, 1.0f});
    obj_look_at_update(o);
  }
  ASSERT_EQ(o->look_at.active, 1);
  ASSERT_GT(o->look_at.aim.x, 0.8f);
  int frames = 0;
  while (o->look_at.active) {
    const Vec4 before = o->look_at.aim;
    const bool settled_before = dot3(before, Z) > 0.9998f;
    obj_look_at_update(o);
    ++frames;
    ASSERT_LT(frames, 200);
    if (!o->look_at.active) {
      EXPECT_GT(dot3(o->look_at.aim, Z), 0.9998f);
      break;
    }
    EXPECT_FALSE(settled_before);
    // This frame's aim is the last one plus 1/8 of the animated axis, made unit length.
    Vec4 want{before.x, before.y, before.z + 0.125f, 0.0f};
    const float len = std::sqrt(dot3(want, want));
    EXPECT_NEAR(o->look_at.aim.x, want.x / len, 1e-5f) << frames;
    EXPECT_NEAR(o->look_at.aim.z, want.z / len, 1e-5f) << frames;
  }
  EXPECT_GT(frames, 20);
}

TEST_F(ObjLookAt, ApplyWritesTheAimAndCarriesTheLaterJoints) {
  o->look_at = LookAtBlock{1, 0, kAim + 1, kRef + 1, {}, {0.6f, 0.0f, 0.8f, 0.0f}};
  state_word_a() = 0;
  obj_look_at_apply(o);
  const Mat4& w = world(model, kAim);
  const float want[3][3] = {{0.8f, 0, -0.6f}, {0, 1, 0}, {0.6f, 0, 0.8f}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(w.row[r].x, want[r][0], 1e-6f) << r;
    EXPECT_NEAR(w.row[r].y, want[r][1], 1e-6f) << r;
    EXPECT_NEAR(w.row[r].z, want[r][2], 1e-6f) << r;
  }
  EXPECT_FLOAT_EQ(w.row[3].y, kAimY);  // the joint stays where it was
  // Joint 2 hangs 10 units up from the aimed joint and turns with it.
  const Mat4& child = world(model, 2);
  EXPECT_NEAR(child.row[2].x, 0.6f, 1e-6f);
  EXPECT_NEAR(child.row[3].y, 30.0f, 1e-5f);
  // The skinning matrices follow the new world matrices.
  for (uint32_t j : {kAim, 2u}) {
    Mat4 s;
    Vu0MultiplyMatrix(s, world(model, j), model_joint(model, j)->inverse_bind);
    EXPECT_NEAR(skin(model, j).row[2].x, s.row[2].x, 1e-6f) << j;
    EXPECT_NEAR(skin(model, j).row[3].y, s.row[3].y, 1e-5f) << j;
  }
  EXPECT_FLOAT_EQ(world(model, kRef).row[2].x, 0.0f);  // earlier joints are left alone
}

TEST_F(ObjLookAt, AnEventSwitchesItOff) {
  o->look_at = LookAtBlock{1, 0, kAim + 1, kRef + 1, {}, {0.6f, 0.0f, 0.8f, 0.0f}};
  state_word_a() = 0x40000000;
  obj_look_at_apply(o);
  EXPECT_EQ(o->look_at.active, 0);
  EXPECT_FLOAT_EQ(world(model, kAim).row[2].x, 0.0f);
}

}  // namespace

namespace {

TEST_F(ObjLookAt, TheObjectStepAimsOnceInstalled) {
  o->flags = kObjActive | kObjVisible;
  o->class_id = 3;
  obj_look_at_install();
  obj_look_at_set(o, kAim, kRef, Vec4{20.0f, kAimY, 20.0f, 1.0f});
  obj_step(o);
  // The frame's world matrices came from the pose, then the aim pulled the joint toward +x.
  EXPECT_GT(world(model, kAim).row[2].x, 0.05f);
  EXPECT_NEAR(world(model, kAim).row[2].x, o->look_at.aim.x, 1e-6f);
  EXPECT_EQ(o->look_at.first_frame, 0);
}

}  // namespace
