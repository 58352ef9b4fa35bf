#pragma once
// What the fighting room characters' kind code shares: the actor model's think state (kept in
// their extra work), motion starts by motion word, the end test of a one-shot motion, and the
// attack steps that play a row or a chain of rows while the strike part reads the row's hit
// parameter from the action code.
#include <cmath>
#include <cstdint>

#include "base/rand.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"

// The think and step state of the actor model: the think mode and its three sub-bytes, the
// timers the actions count and the chain's link.
struct FighterThink {
  uint8_t mode, sub, param, word;
  uint16_t timer2;
  int16_t think_timer;
  uint8_t chain_index;
  uint8_t spare;
  uint16_t timer_a;
  int16_t down_timer;
  int16_t turn_angle;
  float speed;
};
static_assert(sizeof(FighterThink) == 20);

// An attack row: the motion word, the hit parameter the strike reads, the turn step while the
// motion steers.
struct FighterMotion {
  uint16_t motion;
  uint8_t hit_param;
  uint16_t turn_step;
};
// A chain link; a motion of 0xffff ends the chain. The second hit byte is the link's own.
struct FighterLink {
  uint16_t motion;
  uint8_t hit_param[2];
  uint16_t turn_step;
  uint8_t blend;
};
inline constexpr uint16_t kFighterChainEnd = 0xffff;

namespace npcfight {

inline constexpr uint8_t kLayered = 1;
inline constexpr uint32_t kSteerKey = 0x20000000;
inline constexpr uint32_t kAttackBlend = 8;

inline uint32_t rnd() { return frand_step(g_System.fast_random[0]); }
inline ActorObject* actor(GameObject* o) { return static_cast<ActorObject*>(o); }

inline MotionController* controller(GameObject* o) { return o->motion_links.motion_current.get(); }
// Starts the motion word (bank << 8 | motion) with the blend, start frame and play flags.
inline void motion_start(GameObject* o, uint16_t word, uint32_t blend, uint32_t frame,
                         uint32_t flags) {
  MotionController* c = controller(o);
  if (c == nullptr) return;
  motion_ops(c).start(c, c->motion_bank[(word >> 8) & 3], motion_code(word, blend, frame), flags);
}
inline void play(GameObject* o, uint16_t word, uint32_t blend, uint32_t flags = 0) {
  motion_start(o, word, blend, 0, flags);
}
// True once the running one-shot motion has ended (and without a controller).
inline bool motion_ended(GameObject* o) {
  MotionController* c = controller(o);
  return c == nullptr || (motion_ops(c).keep(c, 0) & 1u) != 0;
}
inline int32_t motion_frame(GameObject* o) {
  MotionController* c = controller(o);
  if (c == nullptr) return 0;
  if (c->kind == kLayered) return motion_get_frame(static_cast<MotionControllerLayers*>(c), 0);
  return c->frame;
}
// The key flags of the running motion's frame.
inline uint32_t motion_keys(GameObject* o) {
  MotionController* c = controller(o);
  if (c == nullptr) return 0;
  if (c->kind == kLayered) return motion_get_event(static_cast<MotionControllerLayers*>(c), 0);
  return c->event;
}

inline float distance_to(const GameObject* o, const Vec4& p) {
  const float dx = p.x - o->position.x, dy = p.y - o->position.y, dz = p.z - o->position.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// True when the background blocks the segment of that length from the point along the angle.
inline bool wall_along(const Vec4& from, int32_t angle, float length) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  Vec4 to = from;
  obj_offset_rotated(to, Vec4{0.0f, 0.0f, length, 1.0f}, angle);
  collision_probe_set_start(&world->probe, from);
  collision_probe_set_end(&world->probe, to);
  return collision_segment_blocked(&world->probe, world);
}

// One motion played through with the busy byte held, 0 at its end (steps 0, 1, then 2).
inline void once(GameObject* o, uint16_t word, uint32_t blend, uint32_t flags = 0,
                 uint8_t busy = 1) {
  ActorObject* a = actor(o);
  if (o->step == 0) {
    play(o, word, blend, flags);
    a->busy = busy;
    o->step = 1;
  } else if (o->step == 1 && motion_ended(o)) {
    a->busy = 0;
    o->step = 2;
  }
}

inline void steer(GameObject* o, uint16_t turn_step) {
  if (motion_keys(o) & kSteerKey) obj_turn_toward(o, actor(o)->target_angle, turn_step);
}

// The attack of one row: the row's hit parameter in the action code while it plays, busy until
// it ends; 1 on the frame it ended.
inline int32_t attack(GameObject* o, const FighterMotion& row) {
  ActorObject* a = actor(o);
  if (o->step == 0) {
    play(o, row.motion, kAttackBlend);
    a->action_code = row.hit_param;
    a->busy = 1;
    o->step = 1;
    return 0;
  }
  if (o->step != 1) return 0;
  steer(o, row.turn_step);
  if (!motion_ended(o)) return 0;
  a->busy = 0;
  o->step = 2;
  return 1;
}

// The chain: each link starts when the last one ended; 1 on the frame a link starts (the first
// included), whose index is then in chain_index.
inline int32_t chain(GameObject* o, const FighterLink* links, FighterThink& t) {
  ActorObject* a = actor(o);
  auto start = [&](const FighterLink& l) {
    play(o, l.motion, l.blend);
    a->action_code = l.hit_param[0];
  };
  if (o->step == 0) {
    t.chain_index = 0;
    if (links[0].motion == kFighterChainEnd) {
      a->busy = 0;
      o->step = 2;
      return 0;
    }
    a->busy = 1;
    start(links[0]);
    o->step = 1;
    return 1;
  }
  if (o->step != 1) return 0;
  steer(o, links[t.chain_index].turn_step);
  if (!motion_ended(o)) return 0;
  const FighterLink& next = links[t.chain_index + 1];
  if (next.motion == kFighterChainEnd) {
    a->busy = 0;
    o->step = 2;
    return 0;
  }
  ++t.chain_index;
  start(next);
  return 1;
}

// Every volume of the fighter guards (flag 0x8) while its motion holds the guard key and its
// target point lies within the arc of its facing; otherwise none does.
inline void guard_volumes(GameObject* o, uint32_t guard_key, int32_t arc) {
  constexpr uint32_t kGuarded = 0x8;
  const Vec4* t = actor(o)->target_point.get();
  const bool guard =
      (motion_keys(o) & guard_key) && t != nullptr && obj_angle_off_point(o, t->x, t->z) <= arc;
  for (uint32_t i = 0; i < o->hit_volume_count; ++i)
    if (HitVolume* v = o->hit_volumes[i].get()) {
      if (guard)
        v->flags |= kGuarded;
      else
        v->flags &= ~kGuarded;
    }
}

// The state word (state, sub-state, parameter, step): a new word restarts the action.
inline void say(GameObject* o, uint8_t state, uint8_t sub = 0, uint8_t param = 0) {
  o->state = state;
  o->sub_state = sub;
  o->parameter = param;
  o->step = 0;
}

}  // namespace npcfight
