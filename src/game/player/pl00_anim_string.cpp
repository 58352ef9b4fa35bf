// The hero's bow string: a line between two vertices of model part row 23 that the hand draws
// back during the item throw and that springs back to the middle once released.
#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/object/game_object.h"
#include "game/player/pl00_anim.h"
#include "game/player/pl00_state.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kObjectsPaused = 0x8000000;
constexpr uint32_t kStringRow = 23;
constexpr uint32_t kStringJoint = 22, kHandJoint = 17;
constexpr Vec4 kHandPoint = {-9.0f, 0.0f, 5.0f, 1.0f};
constexpr float kPull = 0.8f;
constexpr uint32_t kLineBytes = 32;
constexpr uint32_t kLineControl = 0x2c1b2041;
constexpr uint32_t kLineColour = 0x40808080;
constexpr uint32_t kLineAlphaWord = 0x40000000;  // byte 15 of the record

// The string's vertex in world space, through joint 22's skinning (world x inverse bind).
bool vertex_point(const Model* m, const Mat4& skin, int32_t handle, Vec4* out) {
  // A negative handle means no vertex. It has to be caught here, because the cast below would turn
  // -1 into a huge index.
  if (handle < 0) return false;
  const float* v = model_vertex_pointer(m, kStringRow, uint32_t(handle));
  if (v == nullptr) return false;
  // The w of 1 lets the translation row of the skin matrix take effect; with 0 the vertex would
  // only be rotated and scaled.
  Vu0ApplyMatrix(*out, skin, Vec4{v[0], v[1], v[2], 1.0f});
  return true;
}

// On false the matrix is left unwritten, so callers must test the result before they use it.
bool string_skin(Model* m, Mat4* out) {
  const Mat4* world = model_world_matrix(m, kStringJoint);
  const ModelJoint* j = model_joint(m, kStringJoint);
  if (world == nullptr || j == nullptr) return false;
  Vu0MultiplyMatrix(*out, *world, j->inverse_bind);
  return true;
}

bool part_hidden(const Model* m) {
  // The row is compared with the part count before the lookup, and a model without this row is
  // treated like one whose part is hidden.
  const ModelPart* p = kStringRow < m->part_count ? model_part(m, kStringRow) : nullptr;
  return p == nullptr || (p->flags & kPartHidden) != 0;
}

// The copy avoids an unaligned or wrongly typed store into the byte record.
void put32(uint8_t* r, uint32_t at, uint32_t v) { std::memcpy(r + at, &v, 4); }

// The released string settles toward the middle of its ends: it keeps its velocity and is pulled
// by most of the way that is left.
void settle(Pl00State& s, const Vec4& a, const Vec4& b) {
  // The start position is kept because the new velocity is measured from it at the end, after both
  // the drift and the pull.
  const Vec4 previous = s.string_point;
  s.string_point.x += s.string_vel.x;
  s.string_point.y += s.string_vel.y;
  s.string_point.z += s.string_vel.z;
  const Vec4 d{(a.x + b.x) * 0.5f - s.string_point.x, (a.y + b.y) * 0.5f - s.string_point.y,
               (a.z + b.z) * 0.5f - s.string_point.z, 0.0f};
  const float len = calc_vec_length(d);
  // On the middle there is no direction to pull in.
  if (len > 0.0f) {
    Vec4 unit;
    Vu0NormalizeVector(unit, d);
    // Direction times length gives back the whole offset, so each call closes 80% of what is left
    // after the drift. With the middle at 0, a point at 10 at rest moves to 2 with velocity -8;
    // the next call drifts it to -6 and pulls it to -1.2, so it overshoots a little and dies out.
    s.string_point.x += unit.x * len * kPull;
    s.string_point.y += unit.y * len * kPull;
    s.string_point.z += unit.z * len * kPull;
  }
  // The velocity is the full displacement of this call, pull included, and is therefore per call
  // and not per second.
  s.string_vel = Vec4{s.string_point.x - previous.x, s.string_point.y - previous.y,
                      s.string_point.z - previous.z, 0.0f};
}

}  // namespace

// State 0 is a straight string, 1 is held by the hand, and any other value is released. The item
// throw steps through 0, 1, 2 and back to 0.
void pl00_string_state_set(uint8_t s) { pl00_state().string_state = s; }

void pl00_string_line(const Vec4& a, const Vec4& b) {
  IVec4 pa{}, pb{};
  // Both ends are projected before packet memory is taken, and one failed end drops the whole
  // line.
  if (calc_trans_pers_q(pa, a, nullptr) == 0 || calc_trans_pers_q(pb, b, nullptr) == 0) return;
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kLineBytes));
  if (r == nullptr) return;
  put32(r, 0, kPrimLinkFlag);
  put32(r, 4, kLineControl);
  put32(r, 8, kLineColour);
  put32(r, 12, kLineAlphaWord);
  const IVec4* p[2] = {&pa, &pb};
  for (uint32_t i = 0; i < 2; ++i) {
    // The mask keeps the sign bits of a negative x out of the y half: x = -1 and y = 2 pack to
    // 0x0002ffff.
    put32(r, 16 + 8 * i, (uint32_t(p[i]->y) << 16) | (uint32_t(p[i]->x) & 0xffff));
    put32(r, 20 + 8 * i, uint32_t(p[i]->z));
  }
  prim_list_add(&g_PrimLists[kPrimListMain], r);
}

// The caller must provide room for four points. Each one is written, with the object's position
// standing in wherever the model, the skin or the vertex is missing.
void pl00_string_points(GameObject* object, Vec4* out) {
  if (object == nullptr || out == nullptr) return;
  Model* m = object->model.get();
  Mat4 skin;
  // The skin matrix is only filled when this is true; the test in the loop checks it first and so
  // never reads an unset matrix.
  const bool have = m != nullptr && string_skin(m, &skin);
  const Pl00State& s = pl00_state();
  for (int i = 0; i < 4; ++i)
    if (!have || !vertex_point(m, skin, s.string_vertex[i], &out[i])) out[i] = object->position;
}

void pl00_string_update(GameObject* player) {
  if (player == nullptr) return;
  Pl00State& s = pl00_state();
  Model* m = player->model.get();
  if (m == nullptr) return;
  if (part_hidden(m)) {
    // Hiding the part ends any draw or release, so the string is straight when the part shows
    // again.
    s.string_state = 0;
    return;
  }
  Mat4 skin;
  Vec4 a, b;
  const Mat4* hand = model_world_matrix(m, kHandJoint);
  // If the hand, the joint or an end vertex is missing, nothing is drawn and the string's state
  // stays as it was. Handles 0 and 3 are the two ends.
  if (hand == nullptr || !string_skin(m, &skin) || !vertex_point(m, skin, s.string_vertex[0], &a) ||
      !vertex_point(m, skin, s.string_vertex[3], &b))
    return;
  Vec4 h;
  Vu0ApplyMatrix(h, *hand, kHandPoint);
  switch (s.string_state) {
    case 0:
      s.string_point = h;
      pl00_string_line(a, b);
      return;
    case 1:
      // The point follows the hand and the velocity stays zero while the string is held, so the
      // release starts at the last hand position and at rest.
      s.string_point = h;
      s.string_vel = Vec4{};
      pl00_string_line(a, h);
      pl00_string_line(h, b);
      return;
    default:
      // A pause freezes only the movement; the two halves are still drawn from the last point.
      if (!(state_word_b() & kObjectsPaused)) settle(s, a, b);
      pl00_string_line(a, s.string_point);
      pl00_string_line(s.string_point, b);
      return;
  }
}
