#pragma once
// The player's own fields of the guard and the hit reactions, kept in the character block, and
// the names the hit code reads the received-hit record (the object's last-hit block) by.
#include <cstdint>

#include "game/object/game_object.h"

struct PlHitFields {
  uint8_t received;      // a hit was recorded this frame; the next frame's reaction takes it
  uint8_t guard_window;  // frames before a hit in which a guard counts as a just guard
  uint8_t recovery;      // frames of the stunned wait after a knock-down
  uint8_t getup_latch;   // frames a get-up press stays remembered
  uint8_t ik_mode;       // foot contact mode of the down motions
  uint8_t stick_prev;    // the stick's direction bits last read by the down states
  uint8_t stick_turned;  // non-zero when they changed in the last read
  uint8_t react_side;    // companions: 1 when the stagger began facing the attack
  uint16_t guard_stagger;  // guard stagger accumulator, counted down each frame
  int16_t guard_turn;      // yaw a guard hit turns to
  uint16_t wait;           // frames counted by the dying state's waits
  uint16_t spare2;
};
static_assert(sizeof(PlHitFields) % 4 == 0);

// The guarding bit of the second player flag word, the challenge mode's bit of the system's
// state word, and the one area where character type 4 is not immune.
inline constexpr uint32_t kPl2Guarding = 0x2;
inline constexpr uint32_t kSysChallenge = 0x1000;
inline constexpr uint16_t kFreeTypeArea = 0x111;

// Bits of the attack's attribute words (low and high half).
inline constexpr uint32_t kAtkPartEffect = 0x1;
inline constexpr uint32_t kAtkLethal = 0x2;
inline constexpr uint32_t kAtkNeverLethal = 0x4;
inline constexpr uint32_t kAtkHeavy = 0x8;
inline constexpr uint32_t kAtkCrushing = 0x10;
inline constexpr uint32_t kAtkBlowAway = 0x80;
inline constexpr uint32_t kAtkNoEffectA = 0x200;
inline constexpr uint32_t kAtkUnguardable = 0x400;
inline constexpr uint32_t kAtkNoEffectB = 0x1000;
inline constexpr uint32_t kAtkNoReactionBelowLimit = 0x8000;
inline constexpr uint32_t kAtkSilent = 0x40000;
inline constexpr uint32_t kAtkHiUnguardable = 0x2;
inline constexpr uint32_t kAtkHiGrab = 0x40;
inline constexpr uint32_t kAtkHiFlinchOnly = 0x80;

// The received-hit record as the reactions name it.
namespace pl_hit {
inline uint32_t attr_lo(const GameObject* o) { return o->last_hit.attack_flags; }
inline uint32_t attr_hi(const GameObject* o) { return o->last_hit.second_flags; }
inline GameObject* part(const GameObject* o) { return o->last_hit.attacker.get(); }
inline int32_t damage(const GameObject* o) { return o->last_hit.damage; }
inline uint8_t reaction(const GameObject* o) { return o->last_hit.param19; }
inline uint8_t sub(const GameObject* o) { return o->last_hit.attack_id; }
inline uint8_t strength(const GameObject* o) { return o->last_hit.param18; }
inline uint8_t dir(const GameObject* o) { return o->last_hit.direction; }
inline uint8_t& side(GameObject* o) { return o->last_hit.direction_class; }
inline uint8_t hit_class(const GameObject* o) { return o->last_hit.owner_class; }
inline uint8_t kind2(const GameObject* o) { return o->last_hit.owner_kind; }
inline uint8_t stop_frames(const GameObject* o) { return o->last_hit.param17; }
inline bool dir_fixed(const GameObject* o) { return o->last_hit.fixed_direction != 0; }
inline int16_t angle(const GameObject* o) { return o->last_hit.attacker_yaw; }
inline int32_t sound(const GameObject* o) { return int32_t(o->last_hit.param20); }
inline constexpr int32_t kNoSound = -1;
// The guard stagger the attack adds: its stagger value in the scale of the accumulators.
inline uint16_t push(const GameObject* o) { return o->last_hit.stun_added; }
inline const Vec4& origin(const GameObject* o) { return o->last_hit.attacker_position; }
// The object's damage stagger accumulator, which the hit reception adds to.
inline uint16_t& stagger_accum(GameObject* o) { return o->stun; }
}  // namespace pl_hit
