#pragma once
// What the fighting room characters' kind code shares: the random draw, motion starts on the
// actor model and the end test of a one-shot motion.
#include <cmath>
#include <cstdint>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"

namespace npcfight {

inline uint32_t rnd() { return frand_step(g_System.fast_random[0]); }

// Starts the motion word (bank << 8 | motion) with the blend and play flags.
inline void play(GameObject* o, uint16_t word, uint32_t blend, uint32_t flags = 0) {
  act::motion_start(o, word, blend, 0, flags);
}
inline bool motion_ended(GameObject* o) { return act::motion_advance(o); }

// One motion played through with the busy byte held, 0 at its end (steps 0, 1, then 2).
inline void once(GameObject* o, uint16_t word, uint32_t blend, uint32_t flags = 0,
                 uint8_t busy = 1) {
  auto* a = static_cast<ActorObject*>(o);
  if (o->step == 0) {
    play(o, word, blend, flags);
    a->busy = busy;
    o->step = 1;
  } else if (o->step == 1 && motion_ended(o)) {
    a->busy = 0;
    o->step = 2;
  }
}

inline float distance_to(const GameObject* o, const Vec4& p) {
  const float dx = p.x - o->position.x, dy = p.y - o->position.y, dz = p.z - o->position.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every volume of the fighter guards (flag 0x8) while its motion holds the guard key and its
// target point lies within the arc of its facing; otherwise none does.
inline void guard_volumes(GameObject* o, uint32_t guard_key, int32_t arc) {
  constexpr uint32_t kGuarded = 0x8;
  const Vec4* t = static_cast<const ActorObject*>(o)->target_point.get();
  const bool guard = (act::motion_keys(o) & guard_key) && t != nullptr &&
                     obj_angle_off_point(o, t->x, t->z) <= arc;
  for (uint32_t i = 0; i < o->hit_volume_count; ++i)
    if (HitVolume* v = o->hit_volumes[i].get()) {
      if (guard)
        v->flags |= kGuarded;
      else
        v->flags &= ~kGuarded;
    }
}

}  // namespace npcfight
