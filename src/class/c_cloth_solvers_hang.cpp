// Solvers that exchange first and keep their new state in the back arrays: D (light hangings,
// diagonal springs in two areas, a floor in one), E (springy skirts) and H (stiff flaps).
#include <cmath>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"
#include "class/c_physics_scene.h"

using namespace cloth;

namespace {

constexpr uint16_t kAreaDiagonalsA = 0x208;
constexpr uint16_t kAreaDiagonalsB = 0x028;
constexpr uint16_t kAreaFloor = 0x80B;
constexpr float kFloorY = 9.0f;
// Share of the skin position for rows 0 to 2: the top row sits on the skin, the lower two follow
// it less and less.
constexpr float kHold3[3] = {1.0f, 0.67f, 0.34f};

}  // namespace

// Exchanging first brings the last step's result to the front, where the links rework it; the new
// velocities, positions and normals end up in the back arrays.
void cloth_solver_d(ClothGrid* grid) {
  View v = view_of(grid);
  exchange(v);
  const float h = 0.9f * v.s, vr = 0.8f * v.s;
  Term terms[8];
  // Stays 0 outside the two areas, so forces never reads the unset terms.
  int count = 0;
  const uint16_t area = scene_area_code();
  if (area == kAreaDiagonalsA || area == kAreaDiagonalsB) {
    // For a spacing of 10, h is 9 and vr is 8: the near diagonal rests at about 12.04 and the far
    // one at twice that.
    far_diagonal_terms(terms, std::sqrt(4.0f * (h * h + vr * vr)), 0.1f);
    near_diagonal_terms(terms + 4, std::sqrt(h * h + vr * vr), 0.1f);
    count = 8;
  }
  forces(v, 0.98f, 0.2f, scale(wind(), 0.25f), terms, count);
  // Has to follow forces, which would otherwise overwrite the stopped velocities of the held row.
  skin_hold(v, 0, 1.0f, Skin::Plain, true);
  skin_hold(v, 1, 0.5f, Skin::Plain, true);
  vertical_links(v, v.P, v.bV, vr, 0.05f);
  for (int r = 2; r < v.R; ++r) {
    for (int c = 0; c < v.C - 1; ++c) {
      const int i = v.at(c, r);
      link(v.P[i], nullptr, v.P[i + 1], h, 0.5f, 0.0f);
    }
    for (int c = 1; c < v.C; ++c) {
      const int i = v.at(c, r);
      link(v.P[i], nullptr, v.P[i - 1], h, 0.5f, 0.0f);
    }
  }
  // Spheres push the velocity only.
  for_each_sphere(v, [&](const Vec4& centre, float radius) {
    for (int i = v.C; i < v.C * v.R; ++i) {
      Vec4 q = sub(v.P[i], centre);
      q.w = 0.0f;
      const float l = length3(q);
      if (l < kMinLength || l >= radius) continue;
      v.bV[i] = scale(add(v.bV[i], scale(q, (radius - l) / l)), 0.98f);
    }
  });
  integrate(v, 1.0f);
  // Integration writes the back positions, so the clamp comes after it and before the normals are
  // taken from them.
  if (scene_area_code() == kAreaFloor) {
    const int n = v.C * v.R;
    for (int i = 0; i < n; ++i)
      if (v.bP[i].y < kFloorY) v.bP[i].y = kFloorY;
  }
  node_normals(v, v.bN, v.bP, v.N);
}

void cloth_solver_e(ClothGrid* grid) {
  View v = view_of(grid);
  exchange(v);
  // The first cloth part is the narrower one.
  const float h = 0.9f * v.s * (grid->cloth_index == 0 ? 0.6f : 1.0f), vr = 0.8f * v.s;
  Term terms[12];
  structural_terms(terms, h, vr, 0.8f);
  bend_terms(terms + 4, h, vr, 0.8f);
  near_diagonal_terms(terms + 8, 0.95f * std::sqrt(h * h + vr * vr), 0.5f);
  forces(v, 0.98f, 1.4f, wind(), terms, 12);
  vertical_links(v, v.P, v.bV, vr, 0.0f);
  half_links(v, vr, h);
  // Held after the links, so the top row ends the position work exactly on the skin and, with zero
  // velocity, integrates in place.
  for (int r = 0; r < 3; ++r) skin_hold(v, r, kHold3[r], Skin::Plain, true);
  integrate(v, 0.2f);
  velocity_corrections(v, v.P, v.bV, vr, h, 2.5f);
  node_normals(v, v.bN, v.bP, v.N);
}

void cloth_solver_h(ClothGrid* grid) {
  View v = view_of(grid);
  exchange(v);
  const float s = v.s;
  // No springs at all: the shape comes from the position links below.
  forces(v, 0.98f, 0.2f, scale(wind(), 0.25f), nullptr, 0);
  skin_hold(v, 0, 1.0f, Skin::Plain, true);
  skin_hold(v, 1, 0.5f, Skin::Plain, true);
  vertical_links(v, v.P, v.bV, 0.9f * s, 0.0f);
  straighten(v, 0.1f);
  const float d = std::sqrt((0.7f * s) * (0.7f * s) + (0.9f * s) * (0.9f * s));
  diagonal_links(v, d, 0.6f, 0.0f);
  row_links_left_right(v, 0.7f * s, 0.5f, 0.0f);
  collide_push(v, 0.8f);
  // Runs last of the position corrections, so rows from the third down enter integration at their
  // exact width.
  centre_out_links(v, 0.7f * s);
  integrate(v, 1.0f);
  node_normals(v, v.bN, v.bP, v.N);
}
