#pragma once
// The rigid-body mechanics under the joint bodies: set-up, forces, the step (Runge-Kutta on
// Euler's equations, then the orientation update), and the ground contact with its friction
// impulse. Units are metres, seconds and the bodies' own masses.
#include "class/c_jbody.h"

inline constexpr float kRigidDefaultMass = 294.52432f;
inline constexpr float kRigidDefaultInertia = 29.452431f;
inline constexpr float kRigidGravity = 7.84f;
inline constexpr float kRigidDamping = 0.993f;
inline constexpr float kRigidContactStiffness = 156.8f;
inline constexpr float kRigidContactDamping = 4.9f;
inline constexpr float kRigidFrictionTime = 0.03f;

// Default mass and inertia, at the origin with the identity orientation, at rest.
void rigid_body_init(RigidBody* b);
// A box of half extents hx, hy, hz (metres) of this density.
void rigid_box_inertia(RigidBody* b, float density, float hx, float hy, float hz);
// Position and orientation from the arguments; velocities and accumulators zero.
void rigid_set_state(RigidBody* b, const Vec4& position, const Mat4& orientation);
void rigid_add_force_at(RigidBody* b, const Vec4& point, const Vec4& force);
void rigid_apply_gravity(RigidBody* b);
void rigid_integrate(RigidBody* b, float dt);
void rigid_step(RigidBody* b, float dt);
// Contact at point p (metres) with surface normal n, depth d (metres): normal force and friction.
void rigid_ground_contact(RigidBody* b, const Vec4& p, const Vec4& n, float restitution,
                          float friction, float depth);

// The 3 x 3 system of the friction impulse.
struct RigidMat3 {
  float m[3][3];
};
void rigid_contact_matrix(RigidMat3* out, const Vec4& r, float mass, const Vec4& inertia);
// Crout LU in place with implicit scaled partial pivoting; the row permutation goes to index.
// Returns the determinant; 0 when a row is all zero or a pivot is zero (a is then unusable).
float rigid_lu_decompose(RigidMat3* a, int32_t index[3]);
// Solves a x = b through the permutation, in place in b.
void rigid_lu_solve(const RigidMat3* a, const int32_t index[3], float b[3]);
// Impulse j (body axes) that cancels the tangential velocity t at offset r, at most limit long;
// zero when the system is singular.
void rigid_friction_impulse(Vec4* out, const Vec4& inertia, float mass, const Vec4& r,
                            const Vec4& t, float limit);
