// Mass-spring solvers with a fixed top row: I (a long train whose weight the second wind factor
// sets), J (a stiff banner) and K (a soft flag).
#include <cmath>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"

using namespace cloth;

void cloth_solver_i(ClothGrid* grid) {
  View v = view_of(grid);
  const float s = v.s;
  Term terms[8];
  structural_terms(terms, 0.9f * s, 0.8f * s, 0.8f);
  // Far diagonals take the last four of the eight slots and span two cells each way: twice 0.9s by
  // twice 0.8s gives about 2.408s, and the factor 0.95 shortens it to about 2.288s.
  far_diagonal_terms(terms + 4,
                     0.95f * std::sqrt((1.8f * s) * (1.8f * s) + (1.6f * s) * (1.6f * s)), 0.08f);
  forces(v, 0.98f, cloth_wind_factor2() * 0.8f, wind(), terms, 8, 1);
  vertical_links(v, v.P, v.bV, 0.8f * s, 0.15f);
  skin_hold(v, 0, 1.0f, Skin::Plain, true);
  skin_hold(v, 0, 1.0f, Skin::Plain, true);
  // The hold fades down the cloth, 1.0 at row 0, 0.67 here and 0.34 at row 2, so the skin's pull
  // ends gradually.
  skin_hold(v, 1, 0.67f, Skin::Plain, true);
  skin_hold(v, 2, 0.34f, Skin::Plain, true);
  integrate(v, 0.25f);
  node_normals(v, v.bN, v.bP, v.N);
  exchange(v);
}

void cloth_solver_j(ClothGrid* grid) {
  View v = view_of(grid);
  const float s = v.s;
  Term terms[4];
  structural_terms(terms, s, 0.8f * s, 0.9f);
  forces(v, 0.995f, 0.4f, wind(), terms, 4);
  skin_hold(v, 0, 1.0f, Skin::Plain, true);
  vertical_links(v, v.P, v.bV, 0.8f * s, 0.0f);
  integrate(v, 0.5f);
  node_normals(v, v.bN, v.bP, v.N);
  exchange(v);
}

void cloth_solver_k(ClothGrid* grid) {
  View v = view_of(grid);
  const float s = v.s;
  Term terms[8];
  structural_terms(terms, 0.9f * s, 0.8f * s, 0.3f);
  // The rest length is the diagonal of one 0.9s by 0.8s cell, about 1.204s, so it agrees with the
  // structural lengths above; change them together.
  near_diagonal_terms(terms + 4, std::sqrt((0.9f * s) * (0.9f * s) + (0.8f * s) * (0.8f * s)),
                      0.2f);
  forces(v, 0.98f, 0.2f, wind(), terms, 8);
  skin_hold(v, 0, 1.0f, Skin::Plain, true);
  vertical_links(v, v.P, v.bV, 0.8f * s, 0.2f);
  integrate(v, 0.5f);
  vertical_links(v, v.P, v.bV, 0.8f * s, 0.2f);
  node_normals(v, v.bN, v.bP, v.N);
  exchange(v);
}
