#pragma once
// The enemy's names for the received-hit block the hit reception fills, and for the after-death
// fields of the dispose record, so that hit handling reads as its rules are written.
#include <cstdint>

#include "game/object/game_object.h"

// The attack's flag and attribute words.
inline uint32_t& hit_flags(GameObject* o) { return o->last_hit.attack_flags; }
inline uint32_t& hit_attr(GameObject* o) { return o->last_hit.second_flags; }
inline int32_t& hit_damage(GameObject* o) { return o->last_hit.damage; }
inline uint8_t& hit_reaction(GameObject* o) { return o->last_hit.param19; }
inline uint8_t hit_attack_id(const GameObject* o) { return o->last_hit.attack_id; }
inline uint8_t& hit_attr_class(GameObject* o) { return o->last_hit.spare0; }
// Strength 1-8 of the hit (the rumble's).
inline uint8_t hit_weight(const GameObject* o) { return o->last_hit.param18; }
inline uint8_t hit_swing(const GameObject* o) { return o->last_hit.direction; }
// Direction class: 0 front, 1 back, 2-3 sides.
inline uint8_t hit_side(const GameObject* o) { return o->last_hit.direction_class; }
// The class of the attacker's owner: 0 the player, 1 a companion, 4 another source.
inline uint8_t hit_source(const GameObject* o) { return o->last_hit.owner_class; }
// The attacker's owner's kind: for the player, the played character (the drop lists' class).
inline uint8_t hit_weapon_class(const GameObject* o) { return o->last_hit.owner_kind; }
// Stun frames of the attack, which become the hit stop.
inline uint8_t& hit_stun(GameObject* o) { return o->last_hit.hit_stun; }
inline GameObject* hit_attacker(const GameObject* o) { return o->last_hit.attacker.get(); }

inline constexpr uint8_t kHitFromPlayer = 0, kHitFromCompanion = 1, kHitFromOther = 4;

// The dispose record.
inline int16_t fade_count(const GameObject* o) { return int16_t(o->dispose.word0); }
inline void fade_count_set(GameObject* o, int32_t v) { o->dispose.word0 = uint16_t(v); }
inline int16_t fade_step(const GameObject* o) { return int16_t(o->dispose.param_a); }
inline void fade_step_set(GameObject* o, int32_t v) { o->dispose.param_a = uint16_t(v); }
inline int16_t fade_length(const GameObject* o) { return int16_t(o->dispose.value); }
inline uint8_t& dissolve_tries(GameObject* o) { return o->dispose.frames; }
inline uint16_t& fade_alpha(GameObject* o) { return o->dispose.alpha; }
