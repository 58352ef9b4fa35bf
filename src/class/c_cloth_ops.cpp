/*
 * Moves the nodes of a cloth grid through one step, as building blocks that each solver calls in
 * its own order. A view turns the grid's addresses into host pointers; forces reads front
 * positions and velocities and writes back velocities, holds and links correct front positions in
 * place, and integration combines both into back positions. Because forces overwrites the back
 * velocities, it has to run before anything that adjusts them. Whether a solver exchanges first or
 * last decides which side holds the new state afterwards.
 */
#include "class/c_cloth_ops.h"

#include <utility>

#include "class/c_sway.h"
#include "diag/dbg_output.h"

namespace cloth {

namespace {

template <typename T>
T* at(uint32_t addr) {
  return emu::to_ptr<T>(addr);
}

// Two lookups: g->geometry addresses a table of addresses, and the entry for the buffer addresses
// the descriptor.
const StripDescriptor* geometry_of(const ClothGrid* g, uint32_t buffer) {
  return at<const StripDescriptor>(at<const uint32_t>(g->geometry)[buffer]);
}

// Lengths below kMinLength have no direction: the correction is skipped.
inline bool towards(const Vec4& e, float& length) {
  length = length3(e);
  return length >= kMinLength;
}

}  // namespace

// The model's own matrices win over those of buffer 0; null when neither address is set, which
// callers have to check.
Mat4* skinning_matrices(const Model* m) {
  const uint32_t s = m->skinning != 0 ? m->skinning : m->buffer[0].skinning;
  return s != 0 ? at<Mat4>(s) : nullptr;
}

bool joint_ok(const Model* m, uint32_t joint) {
  if (joint < m->joint_count) return true;
  DbgReportOnce(kModule, kLineBadJoint);
  return false;
}

View view_of(ClothGrid* g) {
  View v;
  v.grid = g;
  v.model = at<Model>(g->model);
  v.set = g->set != 0 ? at<ClothSet>(g->set) : nullptr;
  v.C = int(g->columns);
  v.R = int(g->rows);
  v.s = g->spacing;
  v.P = at<Vec4>(g->positions[0]);
  v.bP = at<Vec4>(g->positions[1]);
  v.V = at<Vec4>(g->velocities[0]);
  v.bV = at<Vec4>(g->velocities[1]);
  v.N = at<Vec4>(g->normals[0]);
  v.bN = at<Vec4>(g->normals[1]);
  return v;
}

// Only addresses and pointers are swapped, no node is copied. Grid and view must change together,
// or the view would write to the wrong side for the rest of the step.
void exchange(View& v) {
  ClothGrid* g = v.grid;
  std::swap(g->positions[0], g->positions[1]);
  std::swap(g->velocities[0], g->velocities[1]);
  std::swap(g->normals[0], g->normals[1]);
  std::swap(v.P, v.bP);
  std::swap(v.V, v.bV);
  std::swap(v.N, v.bN);
}

// An index outside the part's vertices falls back to vertex 0, so the skin lookups stay inside the
// vertex arrays.
uint32_t node_vertex(const View& v, int n) {
  const uint32_t vertex = at<const uint32_t>(v.grid->node_map)[n];
  return vertex < v.grid->vertex_count ? vertex : 0;
}

namespace {

// base is filled in either way; a, b and weight are set only when skin_input returns true.
struct SkinInput {
  Vec4 base;
  const Mat4* a;
  const Mat4* b;
  uint16_t weight;
};

// The base position and the two joints' matrices of a vertex; false without skinning data.
bool skin_input(const View& v, uint32_t vertex, SkinInput& in) {
  const ClothGrid* g = v.grid;
  const ModelPart* part = model_part(v.model, g->part_index);
  const StripDescriptor* base = at<const StripDescriptor>(model_part_record(part)->strips);
  const float* p = at<const float>(base->positions) + 3 * vertex;
  // Set before the first early return, because both callers use the unskinned position when there
  // is no skinning data or a joint is out of range.
  in.base = Vec4{p[0], p[1], p[2], 1.0f};
  const StripDescriptor* d = geometry_of(g, 0);
  const Mat4* skin = skinning_matrices(v.model);
  if (skin == nullptr || d->joints_or_colours == 0 || d->weights_or_sets == 0) return false;
  const uint8_t* joints = at<const uint8_t>(d->joints_or_colours) + 2 * vertex;
  // The joint bytes count in steps of four per matrix: a byte of 12 selects matrix 3.
  const uint32_t ja = joints[0] / 4u, jb = joints[1] / 4u;
  if (!joint_ok(v.model, ja) || !joint_ok(v.model, jb)) return false;
  in.a = skin + ja;
  in.b = skin + jb;
  in.weight = at<const uint16_t>(d->weights_or_sets)[vertex];
  return true;
}

}  // namespace

Vec4 skinned(const View& v, uint32_t vertex) {
  SkinInput in;
  if (!skin_input(v, vertex, in)) return in.base;
  // Two five-bit weights share the word. 372 is 20 + 11 * 32, giving 20/31 and 11/31, which add up
  // to 1; any other sum scales the position by that sum.
  const float wa = float(in.weight & 31) / 31.0f, wb = float((in.weight >> 5) & 31) / 31.0f;
  return add(scale(apply(*in.a, in.base), wa), scale(apply(*in.b, in.base), wb));
}

Vec4 skinned_blend(const View& v, uint32_t vertex) {
  SkinInput in;
  if (!skin_input(v, vertex, in)) return in.base;
  Vec4 out;
  cloth_skin_blend(out, in.base, *in.a, *in.b, in.weight);
  return out;
}

// Each normal is the cross product of two edges that start at the upper-left neighbour, not at the
// node itself. Borders clamp to the node's own row or column, so with four columns, column 0 spans
// 0 to 1 and column 2 spans 1 to 3. A grid of one row or one column yields no direction, and
// prev's normals stay. dst may be the same array as prev.
void node_normals(const View& v, Vec4* dst, const Vec4* pos, const Vec4* prev) {
  for (int r = 0; r < v.R; ++r) {
    const int rm = r > 0 ? r - 1 : r, rp = r < v.R - 1 ? r + 1 : r;
    for (int c = 0; c < v.C; ++c) {
      const int cm = c > 0 ? c - 1 : c, cp = c < v.C - 1 ? c + 1 : c;
      const Vec4& a = pos[v.at(cm, rm)];
      const Vec4 e1 = sub(pos[v.at(cp, rm)], a), e2 = sub(pos[v.at(cm, rp)], a);
      const Vec4 n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x,
                   0.0f};
      const int i = v.at(c, r);
      float l;
      if (towards(n, l)) {
        dst[i] = scale(n, 1.0f / l);
      } else if (dst != prev) {
        dst[i] = prev[i];
      }
    }
  }
}

void structural_terms(Term* t, float h, float vr, float k) {
  t[0] = Term{-1, 0, 0, 0, h, k};
  t[1] = Term{1, 0, 1, 0, h, k};
  t[2] = Term{0, -1, 0, 0, vr, k};
  t[3] = Term{0, 1, 0, 1, vr, k};
}

// The limit of 3 ends the positive springs a column or row before the grid would: with six
// columns, columns 0 to 2 reach right while 2 to 5 reach left. A limit of 0 belongs to a negative
// or zero offset and is not read.
void bend_terms(Term* t, float h, float vr, float k) {
  t[0] = Term{-2, 0, 0, 0, 2.0f * h, k};
  t[1] = Term{2, 0, 3, 0, 2.0f * h, k};
  t[2] = Term{0, -2, 0, 0, 2.0f * vr, k};
  t[3] = Term{0, 2, 0, 3, 2.0f * vr, k};
}

void far_diagonal_terms(Term* t, float rest, float k) {
  t[0] = Term{-2, -2, 0, 0, rest, k};
  t[1] = Term{2, 2, 3, 3, rest, k};
  t[2] = Term{2, -2, 3, 0, rest, k};
  t[3] = Term{-2, 2, 0, 3, rest, k};
}

void near_diagonal_terms(Term* t, float rest, float k) {
  t[0] = Term{-1, -1, 0, 0, rest, k};
  t[1] = Term{1, 1, 2, 2, rest, k};
  t[2] = Term{1, -1, 2, 0, rest, k};
  t[3] = Term{-1, 1, 0, 2, rest, k};
}

// Reads front arrays and writes only back velocities, so the result does not depend on the order
// of the nodes. Rows above first_spring_row still get damping, gravity and push.
void forces(View& v, float damp, float gravity, const Vec4& push, const Term* terms, int count,
            int first_spring_row) {
  for (int r = 0; r < v.R; ++r) {
    for (int c = 0; c < v.C; ++c) {
      const int i = v.at(c, r);
      const Vec4& fv = v.V[i];
      Vec4 bv{fv.x * damp, fv.y * damp - gravity, fv.z * damp, fv.w * damp};
      bv = add(bv, push);
      if (r >= first_spring_row) {
        const Vec4& p = v.P[i];
        for (int k = 0; k < count; ++k) {
          const Term& t = terms[k];
          if (!term_fits(v, t, c, r)) continue;
          const Vec4 e = sub(v.P[v.at(c + t.dc, r + t.dr)], p);
          float l;
          if (!towards(e, l)) continue;
          // Dividing by l makes e a unit direction. With l = 2, rest = 1.5 and k = 0.8, f is 0.2
          // and the velocity gains 0.4 toward the neighbour; a spring shorter than rest gives a
          // negative f and pushes away.
          const float f = (l - t.rest) * t.k / l;
          bv.x += e.x * f;
          bv.y += e.y * f;
          bv.z += e.z * f;
        }
      }
      v.bV[i] = bv;
    }
  }
}

// t = 1 puts the row on the skin and, with velocities, stops it. Rows outside the grid are
// ignored, so solvers can pass fixed row numbers for short grids.
void skin_hold(View& v, int r, float t, Skin skin, bool velocities) {
  if (r < 0 || r >= v.R) return;
  for (int c = 0; c < v.C; ++c) {
    const int i = v.at(c, r);
    const uint32_t vertex = node_vertex(v, i);
    const Vec4 s = skin == Skin::Blend ? skinned_blend(v, vertex) : skinned(v, vertex);
    Vec4 p = add(scale(s, t), scale(v.P[i], 1.0f - t));
    p.w = 1.0f;
    v.P[i] = p;
    if (velocities) v.bV[i] = scale(v.bV[i], 1.0f - t);
  }
}

void link(Vec4& p, Vec4* vel, const Vec4& q, float rest, float factor, float feedback) {
  // The fourth lane is no distance: moved along with x, y and z it would grow without bound
  // wherever nodes differ in it (a grid stepped before its initialisation).
  Vec4 e = sub(q, p);
  e.w = 0.0f;
  float l;
  if (!towards(e, l)) return;
  // Only p moves. At distance 3 with rest 2 and factor 0.5, p moves 0.5 closer; a factor of 1
  // lands it at rest exactly.
  const Vec4 corr = scale(e, (l - rest) * factor / l);
  p = add(p, corr);
  if (vel != nullptr && feedback != 0.0f) *vel = add(*vel, scale(corr, feedback));
}

// Row 0 is the anchor. Going downward matters: moving a node after the one below it was placed
// would stretch that link again.
void vertical_links(View& v, Vec4* pos, Vec4* vel, float rest, float feedback) {
  for (int r = 1; r < v.R; ++r)
    for (int c = 0; c < v.C; ++c) {
      const int i = v.at(c, r);
      link(pos[i], vel + i, pos[v.at(c, r - 1)], rest, 1.0f, feedback);
    }
}

void straighten(View& v, float feedback) {
  for (int r = 2; r < v.R; ++r)
    for (int c = 0; c < v.C; ++c) {
      const int i = v.at(c, r);
      const Vec4 t = sub(scale(v.P[v.at(c, r - 1)], 2.0f), v.P[v.at(c, r - 2)]);
      v.P[i] = scale(add(v.P[i], t), 0.5f);
      // P is already halfway to t here, so the remaining half equals the move just made. With 0
      // and 1 above, t is 2; a node at 4 goes to 3 and its velocity gains -1 times feedback.
      v.bV[i] = add(v.bV[i], scale(sub(t, v.P[i]), feedback));
    }
}

void diagonal_links(View& v, float rest, float factor, float left_feedback) {
  for (int r = 1; r < v.R; ++r) {
    for (int c = 1; c < v.C; ++c) {
      const int i = v.at(c, r);
      link(v.P[i], v.bV + i, v.P[v.at(c - 1, r - 1)], rest, factor, left_feedback);
    }
    // Starts from positions the upper-left pass has already moved, and leaves the velocities
    // alone.
    for (int c = 0; c < v.C - 1; ++c) {
      const int i = v.at(c, r);
      link(v.P[i], nullptr, v.P[v.at(c + 1, r - 1)], rest, factor, 0.0f);
    }
  }
}

void row_links_left_right(View& v, float rest, float factor, float feedback) {
  for (int r = 2; r < v.R; ++r) {
    for (int c = 1; c < v.C; ++c) {
      const int i = v.at(c, r);
      link(v.P[i], v.bV + i, v.P[i - 1], rest, factor, feedback);
    }
    for (int c = 0; c < v.C - 1; ++c) {
      const int i = v.at(c, r);
      link(v.P[i], v.bV + i, v.P[i + 1], rest, factor, feedback);
    }
  }
}

// Working away from the middle leaves every link of a row at rest. With five columns the first
// pass moves 2, 3, 4 and the second 2, 1, 0, each against a neighbour that is not moved later. The
// start values keep both neighbours inside the row for one or two columns.
void centre_out_links(View& v, float rest) {
  const int m = v.C / 2;
  for (int r = 2; r < v.R; ++r) {
    for (int c = m > 0 ? m : 1; c < v.C; ++c) {
      const int i = v.at(c, r);
      link(v.P[i], nullptr, v.P[i - 1], rest, 1.0f, 0.0f);
    }
    for (int c = m < v.C - 1 ? m : v.C - 2; c >= 0; --c) {
      const int i = v.at(c, r);
      link(v.P[i], nullptr, v.P[i + 1], rest, 1.0f, 0.0f);
    }
  }
}

void collide_push(View& v, float keep) {
  for_each_sphere(v, [&](const Vec4& centre, float radius) {
    // Starts at the second row; row 0 is never pushed.
    for (int i = v.C; i < v.C * v.R; ++i) {
      Vec4 q = sub(v.P[i], centre);
      q.w = 0.0f;
      float l;
      if (!towards(q, l) || l >= radius) continue;
      // Carries the node to the surface: radius 10 and distance 8 give a push of 2. The next
      // sphere sees the moved position.
      const Vec4 corr = scale(q, (radius - l) / l);
      v.bV[i] = add(scale(v.bV[i], keep), corr);
      v.P[i] = add(v.P[i], corr);
    }
  });
}

void integrate(View& v, float dt) {
  const int n = v.C * v.R;
  for (int i = 0; i < n; ++i) v.bP[i] = add(v.P[i], scale(v.bV[i], dt));
}

// Solvers B and E pass the positions from before integration, so this shapes the velocities for
// the next step and moving q leaves the new positions as they are.
void velocity_corrections(View& v, Vec4* q, Vec4* vel, float vr, float h, float kv) {
  for (int r = 1; r < v.R; ++r)
    for (int c = 0; c < v.C; ++c) {
      const int i = v.at(c, r);
      const Vec4 e = sub(q[v.at(c, r - 1)], q[i]);
      float l;
      if (!towards(e, l)) continue;
      const Vec4 corr = scale(e, (l - vr) * kv / l);
      vel[i] = add(vel[i], Vec4{corr.x, corr.y, corr.z, 0.0f});
    }
  for (int r = 0; r < v.R; ++r)
    for (int c = 0; c < v.C; ++c) {
      const int i = v.at(c, r);
      float l;
      if (c > 0) {
        const Vec4 e = sub(q[i - 1], q[i]);
        if (towards(e, l)) {
          const Vec4 e3 = scale(e, (l - h) * 0.25f / l);
          const Vec4 corr{e3.x, e3.y, e3.z, 0.0f};
          // The next column measures its left link from this moved node; the right link below
          // changes velocity only.
          q[i] = add(q[i], corr);
          vel[i] = add(vel[i], corr);
        }
      }
      if (c < v.C - 1) {
        const Vec4 e = sub(q[i + 1], q[i]);
        if (towards(e, l)) {
          const Vec4 e3 = scale(e, (l - h) * 0.25f / l);
          vel[i] = add(vel[i], Vec4{e3.x, e3.y, e3.z, 0.0f});
        }
      }
    }
}

Vec4 wind() { return scale(scene_sway.output_a, cloth_wind_strength()); }

}  // namespace cloth

// Blends the matrices first and transforms once. Weight 31 takes all of a, 0 all of b; bits above
// the lowest five are ignored.
void cloth_skin_blend(Vec4& out, const Vec4& vertex, const Mat4& a, const Mat4& b,
                      uint16_t weight) {
  const float c = float(weight & 31) / 31.0f;
  Mat4 m;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) m.row[r][k] = a.row[r][k] * c + b.row[r][k] * (1.0f - c);
  out = cloth::apply(m, Vec4{vertex.x, vertex.y, vertex.z, 1.0f});
}
