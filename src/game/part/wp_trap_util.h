#pragma once
// Small helpers the area traps share: random values of the in-place generator, turns about y,
// sounds at a point and the alpha byte of an effect's colour word.
#include <cstdint>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_types.h"

namespace wptrap {

// A stepped word of the main generator, and a table value in [0, 1] read from it.
inline uint32_t rand_word() { return frand_step(g_System.fast_random[0]); }
inline float rand_float() { return frand_value(rand_word()); }
// The same from the second word.
inline uint32_t rand_word_b() { return frand_step(g_System.fast_random[1]); }
inline float rand_float_b() { return frand_value(rand_word_b()); }

inline Vec4 turn_y(const Vec4& v, int32_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  return Vec4{v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
}
inline Vec4 plus(const Vec4& a, const Vec4& b) {
  return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f};
}
inline Vec4 scaled(const Vec4& v, float k) { return Vec4{v.x * k, v.y * k, v.z * k, v.w * k}; }

inline void sound_at(uint32_t id, const Vec4& at, uint32_t flags = 0, const void* key = nullptr) {
  se_request(id, int32_t(emu::to_addr(key)), &at, flags, 0, 0, 0);
}

inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, int32_t a) {
  const uint32_t v = uint32_t(a < 0 ? 0 : a > 255 ? 255 : a);
  e->colour = (e->colour & 0x00ffffffu) | v << 24;
}

inline void effect_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// An effect whose owner is gone or on its way out (flags 0x8 or 0x10) forgets it and ends; so
// does one whose owner has reached `ending` routine or later.
inline bool effect_owner_gone(EffectInstance* e, uint8_t ending = 0xff) {
  GameObject* o = e->owner.get();
  if (o != nullptr && obj_is_valid(o) && !(o->flags & (kObjTakenAway | kObjHidden)) &&
      o->routine < ending)
    return false;
  e->owner = nullptr;
  effect_end(e);
  return true;
}

}  // namespace wptrap
