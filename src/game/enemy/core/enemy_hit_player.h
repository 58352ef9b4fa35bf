#pragma once
// What hit handling reads of the player and of the game's mode words.
#include <cstdint>

#include "class/c_system.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"

inline constexpr uint32_t kModeChallenge = 0x1000;
inline constexpr uint32_t kModeOneBlow = 0x80;
inline constexpr uint32_t kModeDropRule = 0x2000;

inline uint32_t mode_flags() { return g_System.state_b; }
inline bool challenge_running() { return (mode_flags() & kModeChallenge) != 0; }
inline uint8_t difficulty_now() { return game_record().difficulty & 3; }

// The player's current action code, weapon bytes and state; 0 (or alive) without a player.
inline uint8_t player_action(GameObject* p) { return p ? pl_actor(p)->action_code : 0; }
inline uint8_t player_weapon_attr(GameObject* p) { return p ? pl_block_of(p)->weapon_type : 0; }
inline uint8_t player_weapon_kind(GameObject* p) { return p ? pl_block_of(p)->weapon_kind : 0; }
inline uint8_t player_weapon_level(GameObject* p) { return p ? pl_block_of(p)->weapon_level : 0; }
inline uint8_t player_charge(GameObject* p) {
  return p ? pl_block_of(p)->charge_level_at_attack : 0;
}
inline bool player_dead(GameObject* p) { return p != nullptr && pl_actor(p)->hp < 0; }
