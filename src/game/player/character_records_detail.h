#pragma once
// What the record, weapon and gauge files share among themselves.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/player/character_block.h"

// First player flag word.
inline constexpr uint32_t kPlayerSpecialMode = 0x80;
inline constexpr uint32_t kPlayerChargeBits = 0x810;  // cleared with the charge timer

inline constexpr int32_t kCapDefeated = 999999;
inline constexpr int32_t kCapTally = 999999;
inline constexpr int64_t kCapDamageTaken = 999999999;
inline constexpr int64_t kCapPointsEarned = 9999999;
inline constexpr int64_t kCapPointBalance = 99999;
inline constexpr int32_t kCapHpMax = 2560;
inline constexpr int32_t kCapGaugeMax = 2560;
inline constexpr int32_t kCapStock = 5;
inline constexpr uint8_t kNoEquipSlot = 255;
inline constexpr uint16_t kNoItem = 0xffff;

// The game record's values through the installed link (neutral without one).
uint32_t pl_link_play_mode();
uint32_t pl_link_play_time();
int32_t pl_link_load_item_file(int32_t item);

inline ActorObject* pl_actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }
inline bool pl_special_mode(const CharacterBlock* b) {
  return (b->player_flags & kPlayerSpecialMode) != 0;
}
// Character types 0 and 4 play with one record and count as one character.
inline int32_t pl_record_type(int32_t type) { return type == 4 ? 0 : type; }
