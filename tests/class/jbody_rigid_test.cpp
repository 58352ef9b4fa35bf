/*
 * Checks the rigid body arithmetic on bodies held in local variables, with no console memory or
 * model. Contacts and gravity add to a body's force and torque, friction changes its velocities at
 * once, and rigid_step turns the sums into motion and clears the force. The LU solver is tested by
 * itself and again through the friction impulse, which has to satisfy the contact matrix. Expected
 * values are worked out by hand or follow from conservation laws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "class/c_jbody_rigid.h"
#include "expect_near.h"

namespace {

RigidBody resting_body() {
  RigidBody b;
  rigid_body_init(&b);
  return b;
}

TEST(RigidBody, APointLeavingTheSurfaceFastGetsNeitherForceNorFriction) {
  struct Case {
    const char* name;
    Vec4 velocity;
    bool pushed;
  };
  // By the damped spring of the next test, a depth of 0.001 pushes with 0.157 m. Leaving at 5
  // takes away 0.75 * 4.9 * 5 = 18.4 m, so the sum is negative and the contact must do nothing,
  // friction included.
  const Case cases[] = {
      {"sinking and sliding", Vec4{3, -1, 0, 0}, true},
      {"leaving fast while sliding", Vec4{3, 5, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RigidBody b = resting_body();
    b.linear_velocity = c.velocity;
    // The point lies off the centre of mass, so friction also has a lever arm to turn the body
    // with.
    rigid_ground_contact(&b, Vec4{0.2f, -0.1f, 0, 1}, Vec4{0, 1, 0, 0}, 0.25f, 0.7f, 0.001f);
    if (c.pushed) {
      EXPECT_GT(b.force.y, 0.0f);
      EXPECT_LT(b.linear_velocity.x, c.velocity.x);  // friction slows the slide
      EXPECT_NE(b.angular_body, Vec4{});
    } else {
      EXPECT_EQ(b.force, Vec4{});
      EXPECT_EQ(b.torque, Vec4{});
      EXPECT_EQ(b.linear_velocity, c.velocity);
      EXPECT_EQ(b.angular_body, Vec4{});
    }
  }
}

TEST(RigidBody, NormalForceIsTheDampedSpringOfTheDepth) {
  RigidBody b = resting_body();
  b.linear_velocity = Vec4{0, -0.5f, 0, 0};
  rigid_ground_contact(&b, b.position, Vec4{0, 1, 0, 0}, 0.25f, 0.0f, 0.02f);
  const float m = b.mass;
  // Spring 156.8 * 0.02 = 3.136 and damping 0.75 * 4.9 * 0.5 = 1.8375, both times the mass.
  EXPECT_NEAR(b.force.y, m * 156.8f * 0.02f + 0.75f * m * 4.9f * 0.5f, 1e-2f);
  EXPECT_EQ(b.torque, Vec4{});  // at the centre of mass
}

TEST(RigidBody, LuSolvesWithPivotingAndGivesZeroForSingularSystems) {
  struct Case {
    const char* name;
    RigidMat3 a;
    float det;
    int32_t first_pivot;  // rows are weighed by their largest entry
  };
  // A pivot is chosen by its size relative to the largest entry of its row. In the first case rows
  // 1 and 2 tie at 1 and the later one wins; in the third, 2 / 2e5 loses to 1 / 1 although 2 is
  // the larger number.
  const Case cases[] = {
      {"needs a row swap", {{{0, 2, 1}, {1, 1, 1}, {2, 1, 0}}}, 3, 2},
      {"badly scaled rows", {{{1e-4f, 2e-4f, 0}, {3, 1, 2}, {1, 5, 1}}}, -1.1e-3f, 1},
      {"a large row less fit to lead", {{{2, 2e5f, 0}, {1, 1, 0}, {0, 0, 1}}}, 2 - 2e5f, 1},
      {"a zero row", {{{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}}, 0, 0},
      {"dependent rows", {{{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RigidMat3 lu = c.a;
    int32_t index[3];
    const float det = rigid_lu_decompose(&lu, index);
    // For the singular cases the tolerance is zero too, so the determinant must come out as
    // exactly 0.
    EXPECT_NEAR(det, c.det, std::fabs(c.det) * 1e-4f);
    if (c.det == 0) continue;
    EXPECT_EQ(index[0], c.first_pivot);
    const float x[3] = {1.5f, -2, 0.25f};
    float b[3];
    // The right side is built from a known x using the untouched matrix, since the decomposition
    // overwrites its own copy. The solver then replaces b with x.
    for (int i = 0; i < 3; ++i) b[i] = c.a.m[i][0] * x[0] + c.a.m[i][1] * x[1] + c.a.m[i][2] * x[2];
    rigid_lu_solve(&lu, index, b);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], x[i], 1e-3f) << i;
  }
}

TEST(RigidBody, FrictionImpulseCancelsTheSlideWithinItsLimit) {
  const Vec4 inertia{2, 3, 4, 0};
  const Vec4 t{3, 0, 4, 0};
  Vec4 j;
  // At the centre of mass K = 1/m: j = -m t, cut to the limit's length.
  rigid_friction_impulse(&j, inertia, 2.0f, Vec4{}, t, 20.0f);
  test::expect_vec_near(j, Vec4{-6, 0, -8, 0});
  // The full impulse has length 10, so a limit of 5 halves it and keeps its direction.
  rigid_friction_impulse(&j, inertia, 2.0f, Vec4{}, t, 5.0f);
  test::expect_vec_near(j, Vec4{-3, 0, -4, 0});
  // Off the centre the impulse solves K j = -t.
  const Vec4 r{0.3f, -0.2f, 0.1f, 0};
  // The limit of 100 is there to stay out of the way: a cut impulse would no longer solve K j =
  // -t.
  rigid_friction_impulse(&j, inertia, 2.0f, r, t, 100.0f);
  RigidMat3 k;
  rigid_contact_matrix(&k, r, 2.0f, inertia);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(k.m[i][0] * j.x + k.m[i][1] * j.y + k.m[i][2] * j.z, -t[i], 1e-4f) << i;
  // An infinitely heavy body at its centre: K is zero, and so is the impulse.
  j = Vec4{1, 1, 1, 1};
  rigid_friction_impulse(&j, inertia, std::numeric_limits<float>::infinity(), Vec4{}, t, 5.0f);
  EXPECT_EQ(j, Vec4{});
}

TEST(RigidBody, StepKeepsTheAxesOrthonormalAndConservesFreeSpin) {
  RigidBody b = resting_body();
  rigid_box_inertia(&b, 1000.0f, 0.3f, 0.15f, 0.225f);
  b.angular_body = Vec4{3, 0.2f, -1, 0};
  for (int s = 0; s < 500; ++s) {
    b.linear_velocity = Vec4{};
    rigid_step(&b, 0.03f);
    // rigid_step scales the spin by 0.993 each time; dividing it out lets 500 steps be compared
    // with the starting energy.
    b.angular_body = Vec4{b.angular_body.x / 0.993f, b.angular_body.y / 0.993f,
                          b.angular_body.z / 0.993f, 0};  // undo the damping: free spin
  }
  const Mat4& o = b.orientation;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      const float d = o.row[i].x * o.row[k].x + o.row[i].y * o.row[k].y + o.row[i].z * o.row[k].z;
      EXPECT_NEAR(d, i == k ? 1.0f : 0.0f, 1e-5f) << i << k;
    }
  test::expect_rows_near(b.world, o, 3);
  // Without torque Euler's equations keep the rotational energy.
  const Vec4 w = b.angular_body, in = b.inertia;
  const float energy = in.x * w.x * w.x + in.y * w.y * w.y + in.z * w.z * w.z;
  // The factor of one half is left out on both sides. The numbers are the squares of the starting
  // spin 3, 0.2 and -1.
  EXPECT_NEAR(energy, in.x * 9 + in.y * 0.04f + in.z * 1, energy * 1e-3f);
}

TEST(RigidBody, GravityAloneAcceleratesAtSevenPointEightFour) {
  RigidBody b = resting_body();
  rigid_apply_gravity(&b);
  EXPECT_EQ(b.torque, Vec4{});
  rigid_step(&b, 0.03f);
  EXPECT_NEAR(b.linear_velocity.y, -7.84f * 0.03f, 1e-6f);
  // The position moves with the velocity just updated, hence 0.03 twice; using the old velocity
  // would leave it at 0.
  EXPECT_NEAR(b.position.y, -7.84f * 0.03f * 0.03f, 1e-7f);
  EXPECT_EQ(b.force, Vec4{});
}

}  // namespace
