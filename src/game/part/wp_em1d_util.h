#pragma once
// What the arena boss's blades, strikes and whirlwinds share: the difficulty they read, the
// player's state class, typed fields in an effect's parameter bytes and the part an effect
// follows while it lives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/calc.h"
#include "game/effect/effect_core.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "sdk/vu0_math.h"

namespace wpem1d {

// The difficulty byte, 0-3.
inline uint8_t difficulty() {
  const PartWorld& w = part_world();
  return std::min<uint8_t>(w.difficulty ? w.difficulty() : 1, 3);
}
inline int32_t player_state_class(GameObject* player) {
  const PartWorld& w = part_world();
  return w.player_state_class && player != nullptr ? w.player_state_class(player) : 0;
}
template <typename T>
T& fx_field(EffectInstance* e, uint32_t at) {
  return *reinterpret_cast<T*>(&e->parameters[at]);
}
inline bool hidden(const GameObject* o) { return (o->flags & (kObjTakenAway | kObjHidden)) != 0; }
// The part a bound effect follows, while the manager holds it, it has not been unlinked and it
// is not hidden.
inline GameObject* live_owner(const EffectInstance* e) {
  GameObject* o = e->owner2.get();
  if (o == nullptr || !obj_is_valid(o) || o->routine >= kRoutineFree) return nullptr;
  return hidden(o) ? nullptr : o;
}

// The corners of a square of half-diagonal `half` turned by `angle` about its centre, laid onto
// the plane of `normal` through `centre`, in the order the corner-quad draw reads them.
inline void floor_square(Vec4 out[4], const Vec4& centre, const Vec4& normal, int32_t angle,
                         float half) {
  const float s = half * calc_sin(angle), c = half * calc_cos(angle);
  const Vec4 corners[4] = {{s, 0, c, 0}, {c, 0, -s, 0}, {-c, 0, s, 0}, {-s, 0, -c, 0}};
  const float n = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  const Vec4 up = n > 0.0f ? Vec4{normal.x / n, normal.y / n, normal.z / n, 0} : Vec4{0, 1, 0, 0};
  Mat4 onto;
  calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0}, up);
  for (int k = 0; k < 4; ++k) {
    Vec4 v;
    Vu0ApplyMatrix(v, onto, corners[k]);
    out[k] = Vec4{v.x + centre.x, v.y + centre.y, v.z + centre.z, 1};
  }
}

}  // namespace wpem1d
