#include <gtest/gtest.h>

#include <cmath>

#include "base/rand.h"
#include "class/c_jbody.h"
#include "class/c_jbody_rigid.h"
#include "expect_near.h"
#include "jbody_fixture.h"
#include "platform/os/message_box.h"

namespace {

using namespace jbody_test;

bool finite(const Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The body's pose as the model gets it: translation in model units.
Mat4 pose_of(const RigidBody& b) {
  Mat4 m = b.world;
  m.row[3] = Vec4{b.position.x * 100, b.position.y * 100, b.position.z * 100, 1.0f};
  return m;
}

class JointBodyUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::reset_console_frame());
    install_floor(0.0f);
    mt_seed(7);
    model = place(breakable_spec());
    jbody_setup(set, kBufferAt, model, 5, 1);
  }
  void TearDown() override { collision_set_query_hooks(nullptr); }

  // One object frame: the motion poses every joint, then the bodies take theirs over.
  void frame() {
    pose(model);
    jbody_update(set);
  }
  JointBodyRecord& rec(uint32_t j) { return set->records.get()[j]; }
  RigidBody& body(uint32_t j) { return set->bodies.get()[j]; }

  Model* model = nullptr;
  JointBodySet* set = emu::to_ptr<JointBodySet>(kSetAt);
};

TEST_F(JointBodyUpdate, AKickedPieceFallsLandsOnceAndComesToRestOnTheFloor) {
  jbody_kick(set, 1, Vec4{0.5f, 1.0f, 0, 0}, Vec4{2.0f, 0.5f, 1.0f, 0});
  EXPECT_TRUE(model->flags & kModelFlagJointBodies);
  int landings = 0, first_landing = -1, rested = -1, silent_contacts = 0;
  bool was_touching = false;
  uint8_t counter = 0;
  for (int f = 0; f < 3000 && rested < 0; ++f) {
    frame();
    ASSERT_TRUE(finite(body(1).position)) << f;
    Vec4 at{9, 9, 9, 9};
    const bool touching = rec(1).contact_history & 1;
    if (const uint8_t n = jbody_get_contact(set, 1, &at)) {
      // Only the frame a contact begins reports: the frame before had none.
      EXPECT_FALSE(was_touching) << f;
      ++landings;
      if (first_landing < 0) {
        first_landing = f;
        EXPECT_EQ(n, 1);
        EXPECT_FLOAT_EQ(at.y, 0.0f);
        EXPECT_FLOAT_EQ(at.w, 1.0f);
      }
    } else {
      EXPECT_EQ(at.x, 9.0f);  // left alone without a new contact
      if (touching) ++silent_contacts;
    }
    was_touching = touching;
    // Slow frames are counted since the start and never forgotten.
    ASSERT_GE(rec(1).rest_counter, counter) << f;
    counter = rec(1).rest_counter;
    EXPECT_EQ(rec(1).resting != 0, counter > 120) << f;
    if (rec(1).resting) rested = f;
  }
  ASSERT_GT(first_landing, 0);
  ASSERT_GT(rested, first_landing);
  EXPECT_EQ(uint32_t(landings), rec(1).contact_count);
  EXPECT_GT(silent_contacts, 0);  // lying on the floor is no new landing
  EXPECT_EQ(g_floor.last_mask, 0x301u);

  // At rest on the floor: no point far below it, the body just above it, the joint driven.
  for (uint32_t k = 0; k < rec(1).hull_count; ++k) EXPECT_GT(rec(1).current.get()[k].y, -5.0f);
  EXPECT_GT(body(1).position.y * 100, 0.0f);
  EXPECT_LT(body(1).position.y * 100, 2 * kBox[0]);
  const Mat4 settled = pose_of(body(1));
  frame();
  frame();
  test::expect_mat_near(world(model, 1), settled, 1e-4f);
  Mat4 skinned;
  Vu0MultiplyMatrix(skinned, world(model, 1), model_joint(model, 1)->inverse_bind);
  test::expect_mat_near(skin(model, 1), skinned, 1e-4f);
  EXPECT_EQ(world(model, 0).row[3], (Vec4{0, 0, 0, 1}));  // joint 0 keeps the motion's pose
}

TEST_F(JointBodyUpdate, SlowFramesBeforeAKnockCountTowardRest) {
  jbody_kick(set, 1, Vec4{}, Vec4{});
  int f = 0;
  while (rec(1).rest_counter < 60 && f++ < 3000) frame();
  ASSERT_EQ(rec(1).rest_counter, 60);
  // Knocked up into the air: fast again, then down and slow once more.
  body(1).linear_velocity = Vec4{0, 3, 0, 0};
  int slow_after = 0;
  while (!rec(1).resting && f++ < 3000) {
    const uint8_t before = rec(1).rest_counter;
    frame();
    ASSERT_GE(rec(1).rest_counter, before);
    slow_after += rec(1).rest_counter - before;
  }
  ASSERT_TRUE(rec(1).resting);
  EXPECT_EQ(slow_after, 61);  // 121 slow frames in all
}

TEST_F(JointBodyUpdate, RandomKicksStayFiniteWithinTheSpinLimit) {
  int kicks = 0;
  for (int f = 0; f < 2000; ++f) {
    if (f % 150 == 0) {
      for (uint32_t j = 0; j < 3; ++j) {
        if (f % 300 == 0) {
          jbody_kick_random(set, j);
        } else {
          jbody_kick_random_spin(set, j, Vec4{0, 2, 0, 0}, 40.0f);
        }
        const Vec4 v = rec(j).kick_linear;
        if (f % 300 == 0) {
          EXPECT_GE(v.y, 0.0f);
          EXPECT_LE(v.y, 0.81915f + 1e-6f);
          for (float h : {v.x, v.z}) {
            EXPECT_GE(h, -4.086f - 1e-5f);
            EXPECT_LE(h, 4.1055f + 1e-5f);
          }
        }
        ++kicks;
      }
    }
    frame();
    for (uint32_t j = 0; j < 3; ++j) {
      ASSERT_TRUE(finite(body(j).position) && finite(body(j).angular_body)) << f << " " << j;
      for (int a = 0; a < 3; ++a) ASSERT_LE(std::fabs(body(j).angular_body[a]), 40.86f);
      ASSERT_TRUE(finite(world(model, j).row[3])) << f;
    }
  }
  EXPECT_GT(kicks, 0);
}

TEST_F(JointBodyUpdate, KickedJointsBreakLooseAndFollowTheMotionAgainAfterAReset) {
  install_floor(-1e9f);
  jbody_kick(set, 1, Vec4{1.0f, 0, 0, 5.0f}, Vec4{});  // w of a kick is dropped
  EXPECT_EQ(rec(1).kick_linear.w, 0.0f);
  for (int f = 0; f < 10; ++f) frame();
  const Vec4 p = world(model, 1).row[3];
  EXPECT_GT(p.x, 20.0f);  // 1 m/s for 0.3 s
  EXPECT_LT(p.y, 50.0f);  // falling
  EXPECT_EQ(world(model, 0).row[3], (Vec4{0, 0, 0, 1}));
  EXPECT_TRUE(jbody_is_active(set, 1));
  EXPECT_FALSE(jbody_is_active(set, 0));
  EXPECT_TRUE(jbody_any_active(set));
  // Nothing pushes sideways in the air: the speed only decays by 0.993 a step.
  EXPECT_NEAR(body(1).linear_velocity.x, std::pow(0.993f, 10.0f), 1e-4f);
  EXPECT_NEAR(jbody_get_speed(set, 1),
              std::hypot(std::pow(0.993f, 10.0f), body(1).linear_velocity.y), 1e-4f);

  // A joint the model does not have is not kicked.
  const JointBodyRecord before = rec(2);
  model->flags = 0;
  jbody_kick(set, 3, Vec4{1, 0, 0, 0}, Vec4{});
  EXPECT_EQ(model->flags, 0u);
  EXPECT_EQ(std::memcmp(&before, &rec(2), sizeof before), 0);

  jbody_reset_all(set);
  EXPECT_FALSE(jbody_any_active(set));
  frame();
  EXPECT_EQ(world(model, 1).row[3], (Vec4{0, 50, 0, 1}));
}

TEST_F(JointBodyUpdate, WhileTheWorldIsPausedKickedJointsStartAndHoldTheirPose) {
  g_System.freeze[0] |= kStateBWorldPause;
  model->root.row[3] = Vec4{100, 0, -40, 1};
  jbody_kick(set, 1, Vec4{3, 0, 0, 0}, Vec4{0, 4, 0, 0});
  frame();
  EXPECT_FALSE(rec(1).start_request);
  test::expect_vec_near(body(1).position, Vec4{1.0f, 0.5f, -0.4f, 1.0f});
  const Mat4 held = world(model, 1);
  test::expect_vec_near(held.row[3], Vec4{100, 50, -40, 1}, 1e-4f);

  // The motion moves the model; the paused body keeps the joint where it broke loose.
  model->root.row[3] = Vec4{0, 0, 0, 1};
  for (int f = 0; f < 5; ++f) frame();
  test::expect_mat_near(world(model, 1), held, 1e-4f);
  EXPECT_EQ(g_floor.tests, 0);

  g_System.freeze[0] &= ~kStateBWorldPause;
  frame();
  EXPECT_GT(world(model, 1).row[3].x, held.row[3].x);
}

TEST_F(JointBodyUpdate, BadRecordsAreReportedOnceAndLeaveTheirJointToTheMotion) {
  struct Case {
    const char* name;
    void (*spoil)(JointBodyRecord* r, RigidBody* b);
  };
  const Case cases[] = {
      {"hull outside memory", [](JointBodyRecord* r, RigidBody*) { r->hull.addr = 0xFFFFFF00; }},
      {"more points than laid out", [](JointBodyRecord* r, RigidBody*) { r->hull_count = 20; }},
      {"zero mass", [](JointBodyRecord*, RigidBody* b) { b->mass = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::reset_console_frame());
    model = place(breakable_spec());
    jbody_setup(set, kBufferAt, model, 5, 1);
    c.spoil(&rec(1), &body(1));
    jbody_kick(set, 1, Vec4{1, 0, 0, 0}, Vec4{});
    jbody_kick(set, 2, Vec4{1, 0, 0, 0}, Vec4{});
    const int boxes = os::message_box_count();
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_EQ(os::message_box_count(), boxes + 1);
    EXPECT_EQ(world(model, 1).row[3], (Vec4{0, 50, 0, 1}));
    EXPECT_GT(world(model, 2).row[3].x, 10.0f);  // the sound joint still flies
  }
}

TEST_F(JointBodyUpdate, ASetWhoseRecordsLieOutsideMemoryIsReportedOnceAndDoesNothing) {
  jbody_kick(set, 1, Vec4{1, 0, 0, 0}, Vec4{});
  set->bodies.addr = 0xFFFFFF00;
  const int boxes = os::message_box_count();
  frame();
  frame();
  EXPECT_EQ(os::message_box_count(), boxes + 1);
  EXPECT_EQ(world(model, 1).row[3], (Vec4{0, 50, 0, 1}));
}

TEST_F(JointBodyUpdate, TheSharedBoxHoldsNoMoreThanEightPoints) {
  rec(0).hull_count = 9;
  rec(0).current.addr += 16;  // room for nine between the arrays: only the box is too small
  jbody_kick(set, 0, Vec4{1, 0, 0, 0}, Vec4{});
  const int boxes = os::message_box_count();
  frame();
  EXPECT_EQ(os::message_box_count(), boxes + 1);
  EXPECT_EQ(world(model, 0).row[3], (Vec4{0, 0, 0, 1}));
}

}  // namespace
