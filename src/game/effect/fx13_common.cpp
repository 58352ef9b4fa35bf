/*
 * Small helpers shared by the family's effects. Both random functions draw from the same system
 * seed, so adding or reordering draws changes later results.
 */
#include "game/effect/fx13_common.h"

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/fx13_world.h"
#include "sdk/vu0_math.h"

namespace fx13 {

namespace {
constexpr uint16_t kOwnerRemoved = 0x18;
}  // namespace

uint32_t rand_r() { return frand_step(g_System.fast_random[0]) >> 8; }

// The mask gives a valid index only while the table size is a power of two.
float rand_f() { return FastRandTable[rand_r() & (kFastRandTableSize - 1)]; }

void gate_rotation(const EffectInstance* e, bool flat, Mat4& r) {
  calc_rot_matrix_y(r, e->angle_y);
  if (!flat) return;
  Mat4 x;
  calc_rot_matrix_x(x, kAngleQuarter);
  Vu0MultiplyMatrix(r, r, x);
}

Vec4 turn(const Mat4& m, const Vec4& v) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, Vec4{v.x, v.y, v.z, 0.0f});
  return out;
}

bool owner_gone(EffectInstance* e) {
  // An instance without an owner is not treated as orphaned.
  if (!e->owner) return false;
  if (!(fx13_owner(e->owner.addr).flags & kOwnerRemoved)) return false;
  e->owner = nullptr;
  kill(e);
  return true;
}

}  // namespace fx13
