#pragma once
// What the guard, reaction, stunned, get-up and dying states share.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/player/character_records.h"

namespace pl_hit_st {

inline constexpr uint32_t kBank1 = 0x100;
inline constexpr uint32_t kPlainFlags = 0x40;
inline constexpr uint32_t kPl2ActionsAgain = 0x100;
inline constexpr uint32_t kPl2Free = 0x8000;
inline constexpr uint32_t kPlTurnAtGetUp = 0x8;
inline constexpr uint8_t kHoldInvuln = 2;

// The state's step byte.
inline uint8_t& step(GameObject* player) { return player->parameter; }

inline uint32_t weapon_sound(GameObject* player, uint32_t base) {
  return base + uint32_t(pl_block_of(player)->weapon_kind) * 256;
}

inline void hold_invuln(CharacterBlock* b) {
  if (b->invuln_timer < kHoldInvuln) b->invuln_timer = kHoldInvuln;
}

// The signed turn from a to b (12-bit angles).
inline int32_t turn_between(int32_t a, int32_t b) {
  return int32_t(int16_t(uint16_t((b - a) << 4))) >> 4;
}

// The stock special, the guard button (sets or follows bit 0x2), then an action; 1 when a
// state was entered.
int32_t reaction_choice(GameObject* player, bool guard_follows);
// The yaw eased toward the angle (half the turn, at most 500 a frame).
void ease_yaw(GameObject* player, int32_t angle);
// The direction from the player to where the attack came from.
int32_t toward_origin(GameObject* player);
// A pending turn round (flags 0x8): the yaw turned by 2048, the flag cleared.
void pending_turn(GameObject* player);
// Foot contact, the six contact slots and the slope posture of the down motions.
void contact_on(GameObject* player, int32_t mode, int32_t blend);
void contact_off(GameObject* player);
void posture_hold(GameObject* player);
void posture_reset(GameObject* player);
// The family-12 sparks of the down motions on the struck volume's joint.
void down_sparks(GameObject* player);
// Whether the stick's direction changed since the last read (kept for the mash and the wait).
bool stick_turn_read(GameObject* player);

}  // namespace pl_hit_st
