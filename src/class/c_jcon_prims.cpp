/*
 * Measures and corrects one chain point against a joint's axes, a sphere, a target or a
 * neighbouring chain. A callback first fills a Point through make_point, which turns the header's
 * addresses into pointers, and usually a Frame through frame_of; both return false when there is
 * nothing to work on. The limits then read the segment afresh on each call and write straight into
 * the chain's arrays, so successive calls build on each other and their order matters. Small
 * wrappers supply the area, event and counter values that callbacks branch on.
 */
#include "class/c_jcon_prims.h"

#include <cmath>

#include "base/calc.h"
#include "class/c_pchain_vec.h"
#include "class/c_physics_scene.h"
#include "class/c_system.h"

using namespace pchain;

namespace jcon {

namespace {

float sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

// Because d runs from the point to its predecessor, adding a vector to p takes the same vector off
// d. That is why corrections add s - L along the axis rather than subtract it.
void move(const Point& c, const Vec4& by, float vfrac) {
  c.p() = add(c.p(), by);
  if (vfrac != 0.0f) c.v() = add(c.v(), scale(by, vfrac));
}

}  // namespace

Vec4 Point::d() const { return i > 0 ? sub(pos[i - 1], pos[i]) : Vec4{}; }

// Writes the slot after the last point's, so the rest array has to have room for count + 1
// entries.
void Point::rest_copy() const {
  if (count > 0) rest[count] = rest[count - 1];
}

bool make_point(Point& out, Model* model, const JointConstraintRecord* row, PointChainHeader* h,
                int32_t i) {
  if (model == nullptr || row == nullptr || h == nullptr || h->positions == 0) return false;
  if (i < 0 || i >= int32_t(h->count)) return false;
  out = Point{model,
              row,
              h,
              i,
              emu::to_ptr<Vec4>(h->positions),
              emu::to_ptr<Vec4>(h->velocities),
              emu::to_ptr<float>(h->rests),
              int32_t(h->count)};
  return true;
}

bool frame_of(const Model* model, int32_t joint, Frame& out) {
  // A negative joint turns into one far past the model's joints.
  const Mat4* m = model_world_matrix(model, uint32_t(joint));
  if (m == nullptr) return false;
  out = Frame{m->row[0], m->row[1], m->row[2], m->row[3]};
  return true;
}

const Mat4* skinning_of_joint(const Model* model, int32_t joint) {
  if (model == nullptr || joint < 0 || joint >= model->joint_count) return nullptr;
  const Mat4* s = skinning_of(model);
  return s ? s + joint : nullptr;
}

Model* user_model() { return emu::to_ptr<Model>(pchain_current_user()); }

uint16_t area() { return scene_area_code(); }
bool stream_event() { return (g_System.state_b & kStateBEventPlaying) != 0; }
// The event clock's list is 0 exactly for event kind 0; its number is the letter index.
uint8_t event_a() { return scene_event_clock().list; }
uint8_t event_b() { return scene_event_clock().number; }
uint16_t event_frame() { return scene_event_clock().frame; }
uint32_t counter() { return pchain_frame_counter(); }
bool settling() { return pchain_presettling() != 0; }

float s(const Point& c, const Vec4& axis) { return dot3(c.d(), axis); }

void lower(const Point& c, const Vec4& axis, float L, float frac, float vfrac) {
  const float v = s(c, axis);
  if (v < L) move(c, scale(axis, (v - L) * frac), vfrac);
}

void upper(const Point& c, const Vec4& axis, float L, float frac, float vfrac) {
  const float v = s(c, axis);
  if (v > L) move(c, scale(axis, (v - L) * frac), vfrac);
}

void within(const Point& c, const Vec4& axis, float lo, float hi, float vfrac) {
  lower(c, axis, lo, 1.0f, vfrac);
  upper(c, axis, hi, 1.0f, vfrac);
}

void land_above(const Point& c, const Vec4& axis) {
  const float v = s(c, axis);
  if (v > 0.0f) move(c, scale(axis, v + 0.1f), 0.0f);
}

void land_below(const Point& c, const Vec4& axis) {
  const float v = s(c, axis);
  // Here v + 0.1 is negative for most of the range: s = -5 moves the point by -4.9. At s = -0.1
  // the move is zero, so repeated calls leave it there.
  if (v < 0.0f) move(c, scale(axis, v + 0.1f), 0.0f);
}

void remove(const Point& c, const Vec4& axis, float frac) {
  move(c, scale(axis, s(c, axis) * frac), 0.0f);
}

void cone(const Point& c, const Vec4& axis, float L, float k) {
  const Vec4 d = c.d();
  const float len = calc_vec_length(d);
  if (len < kMinLength) return;
  const float w = dot3(d, axis) / len;
  // For a segment of length 10 with 6 along the axis and L = 0.4, the point moves by 2 and 4
  // remain. The segment is shorter afterwards, about 8.9, so its share is 0.45 and a single call
  // only comes near L.
  if (std::fabs(w) > L) move(c, scale(axis, (w - L * sign(w)) * len * k), 0.0f);
}

void cone_step(const Point& c, const Vec4& axis, float L, float step) {
  const Vec4 d = c.d();
  const float len = calc_vec_length(d);
  if (len < kMinLength) return;
  const float w = dot3(d, axis) / len;
  // The step does not depend on how far the limit is exceeded, so a strong lean takes many calls
  // to go.
  if (std::fabs(w) > L) move(c, scale(axis, step * sign(w)), 0.0f);
}

void pull(const Point& c, const Vec4& target, float k) {
  Vec4 to = sub(target, c.p());
  to.w = 0.0f;
  move(c, scale(to, k), 0.0f);
}

void straighten(const Point& c, float k, float vfrac) {
  if (c.i < 2) return;
  const Vec4& q = c.pos[c.i - 1];
  const Vec4& q2 = c.pos[c.i - 2];
  // The aim is the straight continuation of the last two points: at 0 and 10 it is 20, and a point
  // at 14 with k = 0.25 moves 1.5.
  Vec4 t = sub(add(sub(q, q2), q), c.p());
  t.w = 0.0f;
  move(c, scale(t, k), vfrac);
}

Vec4 sphere(const Point& c, const Vec4& centre, float radius, const Vec4& away) {
  Vec4 e = sub(c.p(), centre);
  e.w = 0.0f;
  const float len = calc_vec_length(e);
  if (len >= radius) return Vec4{};
  Vec4 push;
  // At the centre the offset gives no direction to push in. The point goes out along away, with
  // straight up set beforehand as the fallback.
  if (len < kMinLength) {
    Vec4 dir{0.0f, 1.0f, 0.0f, 0.0f};
    normalise(dir, away);
    push = sub(scale(dir, radius), e);
  } else {
    push = scale(e, (radius - len) / len);
  }
  push.w = 0.0f;
  c.p() = add(c.p(), push);
  return push;
}

// len is half the distance between the points, so D is half the spacing aimed for. At 30 apart
// with D = 10 the point moves 5 nearer, leaving 25; it settles at 20, and closer pairs are pushed
// apart.
void pair(const Point& c, const Vec4& p2, float D, float frac) {
  Vec4 m = sub(scale(add(c.p(), p2), 0.5f), c.p());
  m.w = 0.0f;
  const float len = calc_vec_length(m);
  if (len < kMinLength) return;
  move(c, scale(m, frac * (len - D) / len), 0.0f);
}

PointChainHeader* neighbour(const Point& c, int32_t k) {
  const int32_t index = jcr_index(c.row);
  const JointConstraintRecord* other = jcr_row(index + k);
  if (index < 0 || other == nullptr || other->cls != c.row->cls || other->kind != c.row->kind ||
      other->variant != c.row->variant)
    return nullptr;
  // Headers are taken to lie in the same order as the rows, so one offset serves both.
  return c.h + k;
}

bool neighbour_point(const Point& c, int32_t k, Vec4& out) {
  const PointChainHeader* n = neighbour(c, k);
  if (n == nullptr || n->positions == 0 || c.i >= int32_t(n->count)) return false;
  out = emu::to_ptr<Vec4>(n->positions)[c.i];
  return true;
}

void hold(const Point& c, int32_t joint, const Vec4& offset) {
  Frame f;
  if (!frame_of(c.model, joint, f)) return;
  c.p() = add(f.P, offset);
  c.v() = Vec4{};
}

float sine(int32_t angle) { return calc_sin(angle & kAngleMask); }

int32_t chain_phase(const Point& c) {
  int32_t place = 0;
  while (neighbour(c, -(place + 1)) != nullptr) ++place;
  return place;
}

}  // namespace jcon
