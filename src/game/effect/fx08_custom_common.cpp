// What family 8's own-update effects share: the random words, the owner's root matrix, turns,
// braking, work buffers and the overlay presets.
#include "base/calc.h"
#include "base/heap.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/fx08_custom_fields.h"
#include "game/flow/heap.h"
#include "sdk/vu0_math.h"

namespace fx08 {

// Advances the shared word in place, so each call changes what the next user of that word draws.
uint32_t draw_word(uint32_t n) { return frand_step(g_System.fast_random[n]); }

float fraction_of(uint32_t x) { return frand_value(x); }

bool owner_present(uint32_t object, FxObjectView* out) {
  return fx_object(fx_object_at(object), out) && !(out->flags & kFxObjectGoing);
}

Vec4 by_root(const FxObjectView& owner, const Vec4& p) {
  const Mat4* m = fx_object_root(owner);
  if (!m) return Vec4{owner.position.x + p.x, owner.position.y + p.y, owner.position.z + p.z, 1};
  Vec4 out;
  Vu0ApplyMatrix(out, *m, Vec4{p.x, p.y, p.z, 1});
  out.w = 1;
  return out;
}

// The input w of 0 keeps the matrix's translation out of the result; without a matrix v comes back
// as it was, w included.
Vec4 turned_by_root(const FxObjectView& owner, const Vec4& v) {
  const Mat4* m = fx_object_root(owner);
  if (!m) return v;
  Vec4 out;
  Vu0ApplyMatrix(out, *m, Vec4{v.x, v.y, v.z, 0});
  out.w = 0;
  return out;
}

Vec4 turn_xy(const Vec4& v, int32_t x, int32_t y) {
  Mat4 m;
  calc_rot_matrix_xy(m, x, y);
  m.row[3] = Vec4{0, 0, 0, 1};
  Vec4 out;
  Vu0ApplyMatrix(out, m, Vec4{v.x, v.y, v.z, 0});
  out.w = 0;
  return out;
}

// Acts on an axis only where the acceleration is adding speed: v.x 2 with a.x 0.5 and f 3 drops to
// 0.5. Opposite signs or a zero leave it alone.
void brake(EffectInstance* e, float f, bool y) {
  Vec4& v = e->velocity;
  const Vec4& a = e->acceleration;
  if (v.x * a.x > 0) v.x -= f * a.x;
  if (y && v.y * a.y > 0) v.y -= f * a.y;
  if (v.z * a.z > 0) v.z -= f * a.z;
}

// The address is stored only on success; on false e->buffer keeps its old value.
bool take_buffer(EffectInstance* e, uint32_t bytes) {
  void* b = heap_alloc(game_heap(), bytes, 16);
  if (!b) return false;
  e->buffer = emu::to_addr(b);
  return true;
}

// Bits are only added here, so requests from several effects combine.
void overlay(uint32_t bits) { g_EffectManager.work.overlay_mask |= bits; }

}  // namespace fx08
