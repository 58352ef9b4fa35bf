// The solver of the player's and the companions' main garment: springs of four reaches, a
// skin hold of the top rows, exact vertical links, smoothing, half links, sphere pushes on the
// velocities, a seventh-step integration and velocity corrections after the exchange.
#include <cmath>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"

using namespace cloth;

namespace {

constexpr float kDamp = 0.97f;
constexpr float kGravity = 1.4f;
constexpr float kSpring = 0.8f;
constexpr float kFarDiagonal = 0.4f;
constexpr float kNearDiagonal = 0.5f;
constexpr float kHold[3] = {1.0f, 0.67f, 0.34f};
constexpr float kSmooth = 0.125f;
constexpr float kHalf = 0.5f;
constexpr float kSteps = 7.0f;  // positions move by a seventh of the velocity
constexpr float kVerticalCorrection = 3.5f;

// The smoothing moves the three coordinates only: nothing else holds a node's fourth lane, and
// smoothing it drives any difference between the lanes of neighbours off without bound.
Vec4 coordinates(Vec4 e) {
  e.w = 0.0f;
  return e;
}

void vertical_smoothing(View& v) {
  for (int r = 1; r < v.R - 1; ++r)
    for (int c = 0; c < v.C; ++c) {
      const Vec4& p = v.P[v.at(c, r)];
      Vec4 e = coordinates(add(sub(p, v.P[v.at(c, r - 1)]), sub(p, v.P[v.at(c, r + 1)])));
      e = scale(e, kSmooth);
      const int below = v.at(c, r + 1);
      v.P[below] = add(v.P[below], e);
      e = scale(e, kSmooth);
      v.bV[below] = add(v.bV[below], e);
    }
}

void horizontal_smoothing(View& v) {
  for (int r = 1; r < v.R; ++r)
    for (int c = 1; c < v.C - 1; ++c) {
      const int i = v.at(c, r);
      Vec4 e = coordinates(scale(add(sub(v.P[i], v.P[i - 1]), sub(v.P[i], v.P[i + 1])), kSmooth));
      v.P[i + 1] = add(v.P[i + 1], e);
      v.bV[i + 1] = add(v.bV[i + 1], e);
      e = coordinates(scale(add(sub(v.P[i], v.P[i + 1]), sub(v.P[i], v.P[i - 1])), kSmooth));
      v.P[i - 1] = add(v.P[i - 1], e);
      v.bV[i - 1] = add(v.bV[i - 1], e);
    }
}

}  // namespace

namespace cloth {

// Half links of rows 1.., columns from the right: up, then left and right.
void half_links(View& v, float vr, float h) {
  for (int r = 1; r < v.R; ++r)
    for (int c = v.C - 1; c >= 0; --c) {
      const int i = v.at(c, r);
      link(v.P[i], nullptr, v.P[v.at(c, r - 1)], vr, kHalf, 0.0f);
      if (c > 0) link(v.P[i], nullptr, v.P[i - 1], h, kHalf, 0.0f);
      if (c < v.C - 1) link(v.P[i], nullptr, v.P[i + 1], h, kHalf, 0.0f);
    }
}

}  // namespace cloth

void cloth::solver_b_springs(float s, Term* terms) {
  const float h = 0.9f * s, vr = 0.8f * s;
  const float d1 = 0.95f * std::sqrt(h * h + vr * vr);
  const float d2 = 0.95f * std::sqrt(4.0f * (h * h + vr * vr));
  structural_terms(terms, h, vr, kSpring);
  bend_terms(terms + 4, h, vr, kSpring);
  far_diagonal_terms(terms + 8, d2, kFarDiagonal);
  near_diagonal_terms(terms + 12, d1, kNearDiagonal);
}

void cloth_solver_b(ClothGrid* grid) {
  View v = view_of(grid);
  const float h = 0.9f * v.s, vr = 0.8f * v.s;
  Term terms[kSolverBSprings];
  solver_b_springs(v.s, terms);
  forces(v, kDamp, kGravity, wind(), terms, kSolverBSprings);
  for (int r = 0; r < 3; ++r) skin_hold(v, r, kHold[r], Skin::Plain, true);
  vertical_links(v, v.P, v.bV, vr, 0.0f);
  vertical_smoothing(v);
  horizontal_smoothing(v);
  half_links(v, vr, h);
  // Spheres push the velocity only, judged where the node is heading.
  for_each_sphere(v, [&](const Vec4& centre, float radius) {
    for (int i = v.C; i < v.C * v.R; ++i) {
      const Vec4 q = sub(add(v.P[i], scale(v.bV[i], 1.0f / kSteps)), centre);
      const float l = length3(q);
      if (l < kMinLength || l >= radius) continue;
      const float f = (radius - l) * kSteps / l;
      v.bV[i] = add(v.bV[i], Vec4{q.x * f, q.y * f, q.z * f, 0.0f});
    }
  });
  const int n = v.C * v.R;
  for (int i = 0; i < n; ++i) v.bP[i] = add(v.P[i], scale(v.bV[i], 1.0f / kSteps));
  exchange(v);
  velocity_corrections(v, v.bP, v.V, vr, h, kVerticalCorrection);
  node_normals(v, v.N, v.P, v.bN);
}
