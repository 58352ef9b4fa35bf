#pragma once
// What the arena boss's blades, strikes and whirlwinds share: the difficulty they read, the
// player's state class, typed fields in an effect's parameter bytes and the part an effect
// follows while it lives.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"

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

}  // namespace wpem1d
