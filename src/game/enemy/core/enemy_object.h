#pragma once
// The enemy record: what every class-2 object carries behind the actor layout. The general object
// keeps the state word (state, sub_state, parameter, step), the received-hit record (last_hit),
// the dispose record and the hit-effect block (effect_params, effect_data, hit_effect); the actor
// layout keeps hp, hp_max, drop_index, attack_level, busy, target, target_point, the kind's three
// routines (first_call, per_frame, post_hook) and the trigger node (interaction_point).
#include <cstdint>

#include "base/calc.h"
#include "game/effect2/fx18.h"
#include "game/enemy/enemy_services.h"
#include "game/object/game_object.h"

inline constexpr uint32_t kEnemyKinds = 53;

struct EnemyObject : ActorObject {
  // Bytes the spawn waves and the enemy set keep.
  uint8_t hp_band;  // 0-3, kept by the enemy set
  uint8_t slot_spawned;
  uint8_t kind_bits;
  uint8_t routine_pad;
  uint32_t signal_flags;
  uint32_t kind_work;  // console address of the kind's own work block
  // A kind's draw hook is the object's per-frame hook (`frame_hook`), which the object step calls
  // after the routine; this word of the record stays unused.
  uint32_t spare_hook;
  ObjCode strike_window_cb;
  ObjCode grab_cb;
  ObjCode damage_cb;
  ObjCode extra_cb;
  uint32_t body_flags;
  uint32_t coll_flags;  // bit 0 no floor probe, bit 1 no sphere push, bit 2 not slowed in water
  uint32_t kind_flags;
  uint32_t hit_state;
  uint32_t hit_state_prev;
  uint32_t trail_flags;
  uint32_t drop_done;
  uint32_t effect_words[2];
  uint32_t grab_record;  // console address
  uint32_t grab_tables[4];
  uint8_t grab_joints[2];
  uint8_t act_index;
  uint8_t hit_param;
  float fall_height;
  float target_hdist;
  Vec4 move_vel;
  Vec4 move_accel;
  uint8_t think_mode;
  uint8_t think_sub;
  uint8_t think_param;
  uint8_t think_word;
  uint16_t think_timer2;
  uint8_t think_special;
  uint8_t fast_mode;
  uint8_t drop_counts[8];
  uint8_t class_row;
  uint8_t class_row2;
  int16_t timer_react6;
  uint16_t timer_vol1;
  uint16_t timer_vol4;
  uint16_t window_count;
  uint16_t timer_a;
  uint16_t timer_b;
  uint16_t timer_c;
  uint16_t drain_shake;
  int16_t down_timer;
  int16_t turn_count;
  int16_t turn_angle;
  uint8_t spawn_mode;
  uint8_t defeat_id;
  uint8_t placed_flags;
  uint8_t kind_switch;
  uint8_t chain_index;
  uint8_t bounce_count;
  uint8_t death_counter;
  uint8_t place_param;
  uint8_t no_hit_frames;
  uint8_t target_level;
  uint8_t lock_drop;
  uint8_t main_mode;
  uint8_t vanish_phase;
  uint8_t player_hit_byte;
  uint8_t coll_hit;
  uint8_t pad;
  // The route through the area's zones (zone_route.h).
  uint8_t route_zone;   // zone of the way-point handed out last
  uint8_t route_point;  // its index in that zone
  uint8_t route_active;
  uint8_t route_pad;
  uint32_t route_visited;  // zones of the running search, bit z = zone z
  // The orbs: frames to the next shedding near a drawing player, and the point on a joint that
  // orbs are drawn to while the enemy absorbs them (drop_counts holds its orbs).
  int32_t orb_timer;
  uint8_t absorb_joint;
  uint8_t orb_pad[3];
  // Its place round the whirlwind that carries it away.
  Fx18Aim vortex;
  Vec4 absorb_offset;
};

static_assert(sizeof(EnemyObject) == kEnemyRecordBytes);

inline EnemyObject* enemy_of(GameObject* o) { return static_cast<EnemyObject*>(o); }

// The state word (state, sub-state, parameter, step counter) written as one value: a new word
// restarts the running action at step 0.
inline void enemy_state_set(GameObject* o, uint8_t state, uint8_t sub_state = 0,
                            uint8_t param = 0) {
  o->state = state;
  o->sub_state = sub_state;
  o->parameter = param;
  o->step = 0;
}

// The state word as one value: state in the low byte, then sub-state, parameter and step, so
// (3, 33, 6) at step 0 is 0x00062103.
inline uint32_t enemy_state_word(const GameObject* o) {
  return uint32_t(o->state) | uint32_t(o->sub_state) << 8 | uint32_t(o->parameter) << 16 |
         uint32_t(o->step) << 24;
}
// Stores a whole state word, step included: an action that hands over in the middle of another
// enters it at a later step.
inline void enemy_state_word_set(GameObject* o, uint32_t word) {
  o->state = uint8_t(word);
  o->sub_state = uint8_t(word >> 8);
  o->parameter = uint8_t(word >> 16);
  o->step = uint8_t(word >> 24);
}

inline void enemy_think_set(EnemyObject* e, uint8_t mode, uint8_t sub = 0, uint8_t param = 0,
                            uint8_t word = 0) {
  e->think_mode = mode;
  e->think_sub = sub;
  e->think_param = param;
  e->think_word = word;
}
