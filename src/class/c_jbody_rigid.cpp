/*
 * Moves a RigidBody through time. Forces gather in the world-space accumulators until
 * rigid_integrate turns them into velocities and clears them, so contacts and gravity must be
 * added before rigid_step. Spin is integrated in body axes; angular_world is derived from it and
 * then turns the orientation.
 */
#include "class/c_jbody_rigid.h"

#include "class/c_jbody_vec.h"

using namespace jbody;

namespace {

// Euler's equations for the body-axes angular velocity under a constant body-axes torque.
Vec4 euler_rate(const Vec4& w, const Vec4& inertia, const Vec4& t) {
  // With three equal moments, as rigid_body_init sets, the product terms vanish and the rate is
  // torque over inertia.
  const float ix = inertia.x, iy = inertia.y, iz = inertia.z;
  return Vec4{((iy - iz) * w.y * w.z + t.x) / ix, ((iz - ix) * w.x * w.z + t.y) / iy,
              ((ix - iy) * w.x * w.y + t.z) / iz, 0};
}

// One fourth-order step with weights 1/6, 1/3, 1/3, 1/6; the torque is held constant throughout.
Vec4 runge_kutta(const Vec4& w, const Vec4& inertia, const Vec4& t, float dt) {
  const Vec4 k1 = euler_rate(w, inertia, t);
  const Vec4 k2 = euler_rate(add3(w, scale3(k1, dt / 2)), inertia, t);
  const Vec4 k3 = euler_rate(add3(w, scale3(k2, dt / 2)), inertia, t);
  const Vec4 k4 = euler_rate(add3(w, scale3(k3, dt)), inertia, t);
  const Vec4 sum = add3(add3(scale3(k1, 1.0f / 6), scale3(k2, 1.0f / 3)),
                        add3(scale3(k3, 1.0f / 3), scale3(k4, 1.0f / 6)));
  return add3(w, scale3(sum, dt));
}

// Turns each axis by the small rotation a, then makes the axes orthonormal again, z first.
void rotate_axes(Mat4& o, const Vec4& a) {
  // Adding the cross product also lengthens an axis: a turn of 0.1 at right angles to it gives
  // about 1.005. Without the steps below the matrix would grow and skew.
  for (int i = 0; i < 3; ++i) o.row[i] = add3(o.row[i], cross3(a, o.row[i]));
  Vu0NormalizeVector(o.row[2], o.row[2]);
  Vu0NormalizeVector(o.row[0], cross3(o.row[1], o.row[2]));
  o.row[1] = cross3(o.row[2], o.row[0]);
}

}  // namespace

void rigid_set_state(RigidBody* b, const Vec4& position, const Mat4& orientation) {
  b->position = Vec4{position.x, position.y, position.z, 1.0f};
  b->orientation = orientation;
  b->linear_velocity = b->angular_world = b->angular_body = Vec4{};
  b->force = b->torque = Vec4{};
  b->world = orientation;
  // Has to follow the copy above, which overwrites row 3. Mass and inertia are left as they were.
  b->world.row[3] = b->position;
}

void rigid_body_init(RigidBody* b) {
  *b = RigidBody{};
  b->mass = kRigidDefaultMass;
  b->inertia = Vec4{kRigidDefaultInertia, kRigidDefaultInertia, kRigidDefaultInertia, 0};
  Mat4 identity;
  Vu0IdentityMatrix(identity);
  rigid_set_state(b, Vec4{0, 0, 0, 1.0f}, identity);
}

void rigid_box_inertia(RigidBody* b, float density, float hx, float hy, float hz) {
  // The 8 turns half extents into full ones. Density 1 with half extents 1, 2, 3 gives mass 48 and
  // inertia 208, 160, 80.
  const float m = density * hx * hy * hz * 8;
  b->mass = m;
  b->inertia = Vec4{m / 3 * (hy * hy + hz * hz), m / 3 * (hx * hx + hz * hz),
                    m / 3 * (hx * hx + hy * hy), 0};
}

void rigid_add_force_at(RigidBody* b, const Vec4& point, const Vec4& force) {
  b->force = add3(b->force, force);
  b->torque = add3(b->torque, cross3(sub3(point, b->position), force));
}

void rigid_apply_gravity(RigidBody* b) {
  // Acting at the body's own position leaves no lever arm, so gravity adds no torque.
  rigid_add_force_at(b, b->position, Vec4{0, -kRigidGravity * b->mass, 0, 0});
}

void rigid_integrate(RigidBody* b, float dt) {
  b->linear_velocity = add3(b->linear_velocity, scale3(b->force, dt / b->mass));
  const Vec4 torque = to_body(b->orientation, b->torque);
  b->angular_body = runge_kutta(b->angular_body, b->inertia, torque, dt);
  b->angular_world = to_world(b->orientation, b->angular_body);
  b->force = b->torque = Vec4{};
}

void rigid_step(RigidBody* b, float dt) {
  // Damping comes before the new forces; 0.993 a step leaves about half the speed after 100 steps.
  b->linear_velocity = scale3(b->linear_velocity, kRigidDamping);
  b->angular_body = scale3(b->angular_body, kRigidDamping);
  rigid_integrate(b, dt);
  // Uses the velocity just updated, not the one from the start of the step.
  b->position = add3(b->position, scale3(b->linear_velocity, dt));
  b->position.w = 1.0f;
  rotate_axes(b->orientation, scale3(b->angular_world, dt));
  b->world.row[0] = b->orientation.row[0];
  b->world.row[1] = b->orientation.row[1];
  b->world.row[2] = b->orientation.row[2];
  b->world.row[3] = b->position;
}
