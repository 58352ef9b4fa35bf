// The solvers of the player-side sashes and capes: F in most areas, G during one event, which
// leans the cloth against the body's facing instead of the wind.
#include <cmath>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"

using namespace cloth;

namespace {

// Tuning for one strip_step call; the rest lengths are already multiplied by the grid's spacing,
// while the other fields are plain factors.
struct StripShape {
  float damp, gravity;
  float vertical_rest, horizontal_rest;
  float diagonal_rest, diagonal_factor;
  float straighten_feedback;
};

constexpr float kVerticalFeedback = 0.05f;
constexpr float kDiagonalFeedback = 0.07f;
constexpr float kRowFeedback = 0.05f;
constexpr float kKeepInSphere = 0.7f;

void strip_step(ClothGrid* grid, const StripShape& k, const Vec4& push) {
  View v = view_of(grid);
  // No spring terms are passed: the strip's shape comes from the link passes below, which run
  // after the forces.
  forces(v, k.damp, k.gravity, push, nullptr, 0);
  skin_hold(v, 0, 1.0f, Skin::Blend, true);
  // Row 1 is held at half weight, easing from the fixed row 0 into the free cloth.
  skin_hold(v, 1, 0.5f, Skin::Blend, true);
  vertical_links(v, v.P, v.bV, k.vertical_rest, kVerticalFeedback);
  straighten(v, k.straighten_feedback);
  diagonal_links(v, k.diagonal_rest, k.diagonal_factor, kDiagonalFeedback);
  row_links_left_right(v, k.horizontal_rest, 0.5f, kRowFeedback);
  collide_push(v, kKeepInSphere);
  centre_out_links(v, k.horizontal_rest);
  integrate(v, 1.0f);
  node_normals(v, v.bN, v.bP, v.N);
  exchange(v);
}

}  // namespace

void cloth_solver_f(ClothGrid* grid) {
  const float s = grid->spacing;
  // The diagonal rest must follow from the vertical and horizontal ones: 0.9s and 1.04s give about
  // 1.375s, so all three can be met at once.
  const StripShape k{0.95f,
                     0.3f,
                     0.9f * s,
                     1.04f * s,
                     std::sqrt((0.9f * s) * (0.9f * s) + (1.04f * s) * (1.04f * s)),
                     0.3f,
                     0.2f};
  strip_step(grid, k, scale(wind(), 0.25f));
}

void cloth_solver_g(ClothGrid* grid) {
  const float s = grid->spacing;
  const StripShape k{0.95f, 0.01f, s, 1.05f * s, std::sqrt((1.05f * s) * (1.05f * s) + s * s),
                     0.2f,  0.01f};
  const Model* model = emu::to_ptr<const Model>(grid->model);
  const Mat4* root = model_world_matrix(model, 0);
  // A model without a root matrix gives a zero vector, so the push vanishes and the step still
  // runs.
  const Vec4 facing = root != nullptr ? root->row[2] : Vec4{};
  strip_step(grid, k, scale(facing, -0.02f));
}
