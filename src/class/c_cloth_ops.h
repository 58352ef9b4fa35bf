#pragma once
// The operations every cloth solver is made of: a host view of one grid's arrays for the length
// of a step, forces and springs, skin holds, links, smoothing, sphere collision, integration,
// exchange and node normals. Every correction that divides by a current length is skipped below
// a small length, so no NaN or infinity ever reaches a node.
#include <cmath>
#include <cstdint>

#include "class/c_cloth.h"
#include "class/c_model.h"
#include "sdk/vu0_types.h"

namespace cloth {

inline constexpr const char* kModule = "class\\c_cloth";
inline constexpr int kLineBadJoint = 101;
inline constexpr int kLineBadGeometry = 102;

// Below this a length has no direction.
inline constexpr float kMinLength = 1e-5f;

inline Vec4 add(const Vec4& a, const Vec4& b) {
  return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vec4 sub(const Vec4& a, const Vec4& b) {
  return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vec4 scale(const Vec4& a, float s) { return Vec4{a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float length3(const Vec4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// (v, 1) as a row vector times m.
inline Vec4 apply(const Mat4& m, const Vec4& v) {
  Vec4 o;
  for (int i = 0; i < 4; ++i)
    o[i] = v.x * m.row[0][i] + v.y * m.row[1][i] + v.z * m.row[2][i] + v.w * m.row[3][i];
  return o;
}

// One grid's arrays as host pointers; front (P, V, N) and back (bP, bV, bN).
struct View {
  ClothGrid* grid;
  Model* model;
  ClothSet* set;
  int C, R;
  float s;
  Vec4 *P, *V, *N, *bP, *bV, *bN;
  int at(int c, int r) const { return c + C * r; }
};
View view_of(ClothGrid* grid);
// Front and back of positions, velocities and normals trade places, in the grid and the view.
void exchange(View& v);

// Skinned position of vertex i of the part (w = 1 for weights adding up to 31).
Vec4 skinned(const View& v, uint32_t vertex);
// The same with the two matrices blended by the first weight.
Vec4 skinned_blend(const View& v, uint32_t vertex);
// The vertex the node map names for node n (0 for a node no vertex fell on).
uint32_t node_vertex(const View& v, int n);

// Normal of every node from pos into dst; a node without a direction keeps prev's.
void node_normals(const View& v, Vec4* dst, const Vec4* pos, const Vec4* prev);

// A spring or link to the neighbour (c + dc, r + dr). A negative offset needs c >= -dc; a
// positive one c < C - lim_c (the far-right bounds stop one column earlier than the left).
struct Term {
  int8_t dc, dr;
  uint8_t lim_c, lim_r;
  float rest, k;
};
inline bool term_fits(const View& v, const Term& t, int c, int r) {
  if (t.dc < 0 ? c < -t.dc : t.dc > 0 && c >= v.C - t.lim_c) return false;
  if (t.dr < 0 ? r < -t.dr : t.dr > 0 && r >= v.R - t.lim_r) return false;
  return true;
}
// The terms in their families, as the step of the player's garment has them.
void structural_terms(Term* out, float h, float vr, float k);  // 4
void bend_terms(Term* out, float h, float vr, float k);        // 4
void far_diagonal_terms(Term* out, float rest, float k);       // 4
void near_diagonal_terms(Term* out, float rest, float k);      // 4

// The sixteen springs of the player's garment for spacing s, in its order: structural, bend,
// far diagonals, near diagonals.
inline constexpr int kSolverBSprings = 16;
void solver_b_springs(float s, Term* out);

// Forces for every node in row order: back V = front V x damp (w kept), y -= gravity, + push
// (all lanes); then the springs of the terms from front positions, for rows from first_spring_row.
void forces(View& v, float damp, float gravity, const Vec4& push, const Term* terms, int count,
            int first_spring_row = 0);

enum class Skin : uint8_t { Plain, Blend };
// Front P of row r = skin x t + front P x (1 - t), w = 1; with velocities also back V x= (1 - t).
void skin_hold(View& v, int r, float t, Skin skin, bool velocities);

// Exact vertical links of pos, top-down: each node at rest from the (already corrected) node
// above; vel += correction x feedback when feedback is non-zero.
void vertical_links(View& v, Vec4* pos, Vec4* vel, float rest, float feedback);
// Moves p toward (or away from) q by (|q - p| - rest) x factor; back V += that x feedback.
void link(Vec4& p, Vec4* vel, const Vec4& q, float rest, float factor, float feedback);

// Half links of rows 1.., columns from the right: toward the node above (rest vr), then the left
// and right neighbours (rest h), each by half the stretch.
void half_links(View& v, float vr, float h);
// Straightening of rows 2..: T = 2 P(r-1) - P(r-2); P = (P + T) / 2; back V += (T - P) x f.
void straighten(View& v, float feedback);
// Links of rows 1.. to the upper-left, then the upper-right neighbours.
void diagonal_links(View& v, float rest, float factor, float left_feedback);
// Half links of rows 2.. to the left neighbour (columns 1..), then to the right one.
void row_links_left_right(View& v, float rest, float factor, float feedback);
// Exact horizontal links of rows 2.. from the middle column outward.
void centre_out_links(View& v, float rest);

// The spheres of this grid's cloth index: their world centres are written, then visit(sphere)
// (world centre, radius) for each whose joint the model has. Nothing without a parameter block.
template <typename F>
void for_each_sphere(const View& v, F visit);
// Sphere pushes of rows 1..: velocity = (velocity x keep) + q x ((radius - |q|) / |q|) and the
// position moved by the same, q = front P - centre.
void collide_push(View& v, float keep);

// back P = front P + back V x dt.
void integrate(View& v, float dt);
// Velocity corrections from the positions q: vertical (rows 1..) with factor kv, then the
// horizontal links of every row with 0.25, the left one also moving q.
void velocity_corrections(View& v, Vec4* q, Vec4* vel, float vr, float h, float kv);

// W = wind strength x the scene sway's output A, all lanes.
Vec4 wind();

}  // namespace cloth

// ---- template bodies

#include "emu/memory/console_memory.h"

namespace cloth {

Mat4* skinning_matrices(const Model* m);
bool joint_ok(const Model* m, uint32_t joint);

template <typename F>
void for_each_sphere(const View& v, F visit) {
  if (v.set == nullptr || v.set->params == 0) return;
  const uint32_t block = v.set->params;
  const uint32_t* offsets = emu::to_ptr<uint32_t>(block);
  const uint32_t i = v.grid->cloth_index;
  const uint32_t start = offsets[i + 1], end = offsets[i + 2];
  // A range that ends before it starts holds no spheres.
  if (end <= start) return;
  const uint32_t count = (end - start) / sizeof(ClothSphere);
  const Mat4* skin = skinning_matrices(v.model);
  for (uint32_t k = 0; k < count; ++k) {
    ClothSphere* sp = emu::to_ptr<ClothSphere>(block + start + k * uint32_t(sizeof(ClothSphere)));
    if (skin == nullptr || !joint_ok(v.model, sp->joint)) continue;
    const Vec4 w = apply(skin[sp->joint], Vec4{sp->centre[0], sp->centre[1], sp->centre[2], 1.0f});
    sp->world[0] = w.x, sp->world[1] = w.y, sp->world[2] = w.z, sp->world[3] = w.w;
    visit(w, sp->radius);
  }
}

}  // namespace cloth
