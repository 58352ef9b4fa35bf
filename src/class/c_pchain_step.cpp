// One step of one chain, by chain type. Points are visited in increasing order: a point sees its
// predecessor's new position and its successor's old one.
#include "base/calc.h"
#include "class/c_pchain.h"
#include "class/c_pchain_vec.h"
#include "class/c_sway.h"

using namespace pchain;

namespace {

struct ChainView {
  Model* model;
  const JointConstraintRecord* row;
  PointChainHeader* h;
  Vec4* p;
  Vec4* v;
  float* r;
  int32_t count;

  void callback(int32_t i) const {
    if (row->callback) row->callback(model, row, h, i);
  }
  // Toward point q with factor f against the rest length R; only while stretched unless both.
  void nudge(int32_t i, int32_t q, float R, float f, bool both_ways = false) const {
    const Vec4 d = sub(p[q], p[i]);
    const float L = calc_vec_length(d);
    if (L < kMinLength || (!both_ways && L <= R)) return;
    v[i] = add(v[i], scale(d, (L - R) / L * f));
  }
  // Moves the point itself halfway to the rest length when stretched.
  void pull(int32_t i, int32_t q, float R) const {
    const Vec4 d = sub(p[q], p[i]);
    const float L = calc_vec_length(d);
    if (L < kMinLength || L <= R) return;
    p[i] = add(p[i], scale(d, (L - R) / L * 0.5f));
  }
  // Puts the point at its rest length from point q (the link of rest length R), feeding the move
  // back into the velocity with g; only when stretched if told so.
  void link(int32_t i, int32_t q, float R, float g, bool only_stretched = false) const {
    const Vec4 d = sub(p[q], p[i]);
    const float L = calc_vec_length(d);
    if (L < kMinLength || (only_stretched && L <= R)) return;
    const float k = (L - R) / L;
    p[i] = add(p[i], scale(d, k));
    if (g != 0.0f) v[i] = add(v[i], scale(d, k * g));
  }
  const Mat4& first_world() const { return *world_of(model, uint32_t(pchain_joint_of(row, 0))); }
  void pin_root() const { p[0] = first_world().row[3]; }
};

Vec4 wind(int32_t row_index, uint32_t counter) {
  Vec4 w = scene_sway.output_a;
  const int32_t t = int32_t(counter & 0xffff);
  const int32_t o = (3584 + 1280 * row_index) & kAngleMask;
  w.x += calc_sin((16 * t + o) & kAngleMask) * 0.05f;
  w.z += calc_sin((31 * t + o) & kAngleMask) * 0.02f;
  return w;
}

// Types 0-5 and 12-14: damping, gravity, an optional wind, the nudge, the move and the link.
void step_hanging(const ChainView& c, float damping, float gravity, const Vec4* w) {
  c.pin_root();
  for (int32_t i = 1; i < c.count; ++i) {
    c.v[i] = scale(c.v[i], damping);
    c.v[i].y -= gravity;
    c.nudge(i, i - 1, c.r[i], 0.1f);
    if (w) c.v[i] = add(c.v[i], *w);
    c.p[i] = add(c.p[i], c.v[i]);
    c.callback(i);
    c.link(i, i - 1, c.r[i], 0.1f);
  }
}

// A rope free at both ends: forward integration, a backward length pass, a final pass.
void step_rope(const ChainView& c) {
  for (int32_t i = 0; i < c.count; ++i) {
    c.v[i] = scale(c.v[i], 0.98f);
    if (i == 0) continue;
    c.nudge(i, i - 1, c.r[i], 0.1f);
    c.p[i] = add(c.p[i], c.v[i]);
    c.link(i, i - 1, c.r[i], 0.1f);
    c.callback(i);
  }
  for (int32_t i = c.count - 3; i >= 0; --i) c.link(i, i + 1, c.r[i + 1], 0.1f);
  for (int32_t i = 0; i < c.count; ++i) {
    c.callback(i);
    if (i > 0) c.link(i, i - 1, c.r[i], 0.0f);
  }
}

// Free strands held by their neighbours on both sides.
void step_banner(const ChainView& c) {
  for (int32_t i = 0; i < c.count; ++i) {
    c.v[i] = scale(c.v[i], 0.9f);
    c.v[i].y -= 0.1f;
    const bool prev = i > 0, next = i < c.count - 1;
    if (prev) c.nudge(i, i - 1, c.r[i], 0.08f);
    if (next) c.nudge(i, i + 1, c.r[i + 1], 0.08f);
    if (prev) c.pull(i, i - 1, c.r[i]);
    if (next) c.pull(i, i + 1, c.r[i + 1]);
    c.p[i] = add(c.p[i], c.v[i]);
    c.callback(i);
  }
}

void step_strand(const ChainView& c) {
  for (int32_t i = 0; i < c.count; ++i) {
    c.v[i] = scale(c.v[i], 0.95f);
    c.v[i].y -= 0.08f;
    if (i > 0) c.nudge(i, i - 1, c.r[i], 0.05f, true);
    if (i < c.count - 1) c.nudge(i, i + 1, c.r[i + 1], 0.05f, true);
    c.p[i] = add(c.p[i], c.v[i]);
    c.callback(i);
    if (i > 0) c.link(i, i - 1, c.r[i], 0.03f, true);
  }
}

// Drawn 48 units down the first joint's -y axis; the damped velocity is kept, not applied.
void step_plumb(const ChainView& c) {
  c.pin_root();
  const Mat4& m = c.first_world();
  const Vec4 target = add(c.p[0], scale(m.row[1], -48.0f));
  for (int32_t i = 1; i < c.count; ++i) {
    c.v[i] = scale(c.v[i], 0.9f);
    c.v[i].y -= 0.2f;
    c.p[i] = add(c.p[i], scale(sub(target, c.p[i]), 0.25f));
    c.callback(i);
    c.link(i, i - 1, c.r[i], 0.0f);
  }
}

// Held to the first joint's x and y axes, with a speed limit.
void step_tail(const ChainView& c) {
  c.pin_root();
  const Mat4& m = c.first_world();
  const Vec4 A = m.row[1], B = m.row[0];
  for (int32_t i = 1; i < c.count; ++i) {
    c.v[i] = scale(c.v[i], 0.85f);
    c.nudge(i, i - 1, c.r[i], 0.1f);
    const Vec4 d = sub(c.p[i - 1], c.p[i]);
    c.v[i] = add(c.v[i], scale(A, dot3(d, A) * 0.125f));
    c.v[i] = add(c.v[i], scale(B, dot3(d, B) * 0.125f));
    c.p[i] = add(c.p[i], scale(B, dot3(d, B) * 0.5f));
    const float speed = calc_vec_length(c.v[i]);
    if (speed > 4.0f) c.v[i] = scale(c.v[i], 4.0f / speed);
    c.p[i] = add(c.p[i], c.v[i]);
    c.callback(i);
    c.link(i, i - 1, c.r[i], 0.1f);
  }
}

}  // namespace

bool pchain_row_fits(const Model* model, const JointConstraintRecord* row) {
  if (model == nullptr || row == nullptr || model->world == 0 || model->binds == 0) return false;
  const int32_t n = pchain_joint_count(row);
  for (int32_t i = 0; i < n; ++i)
    if (pchain_joint_of(row, i) >= model->joint_count) return false;
  return n > 0;
}

void pchain_step(Model* model, const JointConstraintRecord* row, int32_t row_index,
                 PointChainHeader* h, uint32_t counter) {
  if (h == nullptr || h->count < 2 || !pchain_row_fits(model, row)) return;
  const ChainView c{model,
                    row,
                    h,
                    emu::to_ptr<Vec4>(h->positions),
                    emu::to_ptr<Vec4>(h->velocities),
                    emu::to_ptr<float>(h->rests),
                    int32_t(h->count)};
  switch (row->type) {
    case 0:
      return step_hanging(c, 0.9f, 0.5f, nullptr);
    case 1:
      return step_hanging(c, 0.8f, 0.5f, nullptr);
    case 2:
    case 4: {
      const Vec4 w = wind(row_index, counter);
      return step_hanging(c, 0.9f, 0.4f, &w);
    }
    case 3:
    case 5:
    case 12:
    case 13:
    case 14:
      return step_hanging(c, 0.9f, 0.4f, nullptr);
    case 6:
      return step_rope(c);
    case 7:
      return step_banner(c);
    case 8:
      return step_strand(c);
    case 9:
      return step_plumb(c);
    case 10:
    case 11:
      return step_tail(c);
    default:
      return;
  }
}
