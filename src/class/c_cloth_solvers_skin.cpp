// Solvers that follow the skin: A holds every node on its skinned position; C hangs a stiff strip
// from its top rows without velocities.
#include <algorithm>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"

using namespace cloth;

namespace {

constexpr float kStripBend = 0.35f;

}  // namespace

void cloth_solver_a(ClothGrid* grid) {
  View v = view_of(grid);
  const int n = v.C * v.R;
  for (int i = 0; i < n; ++i) {
    Vec4 p = skinned(v, node_vertex(v, i));
    p.w = 1.0f;
    v.P[i] = p;
    v.bV[i] = Vec4{};
  }
  node_normals(v, v.bN, v.bP, v.N);
  exchange(v);
}

void cloth_solver_c(ClothGrid* grid) {
  View v = view_of(grid);
  exchange(v);
  skin_hold(v, 0, 1.0f, Skin::Blend, false);
  skin_hold(v, std::min(v.R, 2) - 1, 0.5f, Skin::Blend, false);
  vertical_links(v, v.P, v.bV, v.s, 0.0f);
  for (int r = 2; r < v.R; ++r)
    for (int c = 0; c < v.C; ++c) {
      const int i = v.at(c, r);
      const Vec4 bend = sub(sub(scale(v.P[v.at(c, r - 1)], 2.0f), v.P[v.at(c, r - 2)]), v.P[i]);
      v.P[i] = add(v.P[i], scale(bend, kStripBend));
    }
  node_normals(v, v.bN, v.bP, v.N);
}
