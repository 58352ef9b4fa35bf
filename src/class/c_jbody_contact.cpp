/*
 * Turns one touching point into a spring and damper push plus a friction impulse on a RigidBody.
 * The work is done in body axes, where the inertia is just three divisors. The normal force joins
 * the accumulators that rigid_integrate spends later, while friction changes the velocities at
 * once. The friction impulse comes from a 3 x 3 system: rigid_contact_matrix builds it,
 * rigid_lu_decompose factors it in place, and rigid_lu_solve needs those factors together with
 * their row order.
 */
#include <cmath>

#include "class/c_jbody_rigid.h"
#include "class/c_jbody_vec.h"

using namespace jbody;

void rigid_ground_contact(RigidBody* b, const Vec4& p, const Vec4& n, float restitution,
                          float friction, float depth) {
  const Mat4& o = b->orientation;
  const Vec4 nb = to_body(o, n);
  const Vec4 r = to_body(o, sub3(p, b->position));
  const Vec4 v = to_body(o, b->linear_velocity);
  const Vec4 u = add3(v, cross3(b->angular_body, r));
  const float vn = dot3(u, nb);
  // A negative vn means the point is approaching, which adds to the push. Per unit of mass, depth
  // 0.01 and restitution 0.25 give 1.568 + 3.675 = 5.243 at vn = -1, but 1.568 - 3.675, below
  // zero, at vn = 1.
  const float force = b->mass * kRigidContactStiffness * depth -
                      (1 - restitution) * b->mass * kRigidContactDamping * vn;
  // A point leaving the surface faster than the spring pushes feels nothing, friction included.
  if (force < 0) return;
  rigid_add_force_at(b, p, scale3(n, force));
  if (friction > 0) {
    const Vec4 t = sub3(u, scale3(nb, vn));
    Vec4 j;
    // The limit is the friction share of the normal force, turned into an impulse over 0.03 s.
    rigid_friction_impulse(&j, b->inertia, b->mass, r, t, friction * force * kRigidFrictionTime);
    b->linear_velocity = add3(b->linear_velocity, scale3(to_world(o, j), 1 / b->mass));
    const Vec4 dw = cross3(r, j);
    b->angular_body.x += dw.x / b->inertia.x;
    b->angular_body.y += dw.y / b->inertia.y;
    b->angular_body.z += dw.z / b->inertia.z;
  }
  b->angular_world = to_world(o, b->angular_body);
}

// Maps an impulse at r to the velocity change it causes at r. With r = 0 only 1 / mass on the
// diagonal is left.
void rigid_contact_matrix(RigidMat3* out, const Vec4& r, float mass, const Vec4& inertia) {
  const float im = 1 / mass;
  const float ix = inertia.x, iy = inertia.y, iz = inertia.z;
  out->m[0][0] = im + r.z * r.z / iy + r.y * r.y / iz;
  out->m[1][1] = im + r.z * r.z / ix + r.x * r.x / iz;
  out->m[2][2] = im + r.y * r.y / ix + r.x * r.x / iy;
  out->m[0][1] = out->m[1][0] = -r.x * r.y / iz;
  out->m[0][2] = out->m[2][0] = -r.x * r.z / iy;
  out->m[1][2] = out->m[2][1] = -r.y * r.z / ix;
}

float rigid_lu_decompose(RigidMat3* a, int32_t index[3]) {
  float(&m)[3][3] = a->m;
  float row_scale[3];
  for (int i = 0; i < 3; ++i) {
    float big = 0;
    for (int j = 0; j < 3; ++j) big = std::fmax(big, std::fabs(m[i][j]));
    if (big == 0) return 0;
    row_scale[i] = 1 / big;
  }
  float det = 1;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < j; ++i) {
      float sum = m[i][j];
      for (int k = 0; k < i; ++k) sum -= m[i][k] * m[k][j];
      m[i][j] = sum;
    }
    float big = 0;
    int pivot = j;
    for (int i = j; i < 3; ++i) {
      float sum = m[i][j];
      for (int k = 0; k < j; ++k) sum -= m[i][k] * m[k][j];
      m[i][j] = sum;
      const float merit = row_scale[i] * std::fabs(sum);
      if (merit >= big) {
        big = merit;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int k = 0; k < 3; ++k) {
        const float t = m[pivot][k];
        m[pivot][k] = m[j][k];
        m[j][k] = t;
      }
      det = -det;
      // Row j is final from here on, so only the scale of the row moved down has to be kept.
      row_scale[pivot] = row_scale[j];
    }
    index[j] = pivot;
    if (m[j][j] == 0) return 0;
    det *= m[j][j];
    for (int i = j + 1; i < 3; ++i) m[i][j] /= m[j][j];
  }
  return det;
}

void rigid_lu_solve(const RigidMat3* a, const int32_t index[3], float b[3]) {
  const float(&m)[3][3] = a->m;
  for (int i = 0; i < 3; ++i) {
    const int p = index[i];
    float sum = b[p];
    // index[i] is never below i, so the value moved here still waits for its own turn.
    b[p] = b[i];
    for (int k = 0; k < i; ++k) sum -= m[i][k] * b[k];
    b[i] = sum;
  }
  for (int i = 2; i >= 0; --i) {
    float sum = b[i];
    for (int k = i + 1; k < 3; ++k) sum -= m[i][k] * b[k];
    b[i] = sum / m[i][i];
  }
}

void rigid_friction_impulse(Vec4* out, const Vec4& inertia, float mass, const Vec4& r,
                            const Vec4& t, float limit) {
  RigidMat3 k;
  rigid_contact_matrix(&k, r, mass, inertia);
  int32_t index[3];
  *out = Vec4{};
  if (rigid_lu_decompose(&k, index) == 0) return;
  float j[3] = {-t.x, -t.y, -t.z};
  rigid_lu_solve(&k, index, j);
  *out = Vec4{j[0], j[1], j[2], 0};
  const float sq = dot3(*out, *out);
  // Shortens the impulse without turning it: limit 3 and length 5 give sqrt(9 / 25) = 0.6.
  if (sq > limit * limit && sq > 0) *out = scale3(*out, Vu0SqrtAbs(limit * limit / sq));
}
