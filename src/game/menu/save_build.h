#pragma once
// Building the save file's parts from the running game and putting them back, and the profile
// merge rules. The game variables above the menu layer come through a link the program's
// start-up installs.
#include <cstdint>

#include "game/menu/save_load.h"

// The game record's and the player's values a block keeps.
struct SaveGameValues {
  uint32_t stock = 0;
  float position[3] = {};
  uint16_t angle = 0;
  uint8_t character = 0;
  uint32_t room_mask = 0;
  uint32_t play_time = 0;
  uint32_t counter = 0;
  uint8_t difficulty = 0;
  uint8_t hp_band = 0;
  int32_t challenge = 0;
  uint8_t costumes[3] = {};
  uint32_t special_start = 0;
  uint32_t countdown = 0;
};

struct SaveGameLink {
  // The character records, weapon records and their shared block, laid out as the block keeps
  // them (3744 + 1920 + 112 bytes).
  uint8_t* (*record_set)() = nullptr;
  uint32_t* (*game_flags)() = nullptr;        // 128 words
  uint32_t* (*persistent_flags)() = nullptr;  // 128 words
  uint32_t* (*area_masks)() = nullptr;        // 640 words
  void (*items_store)(uint8_t* block) = nullptr;
  void (*items_restore)(const uint8_t* block) = nullptr;
  void (*values_get)(SaveGameValues* out) = nullptr;
  void (*values_set)(const SaveGameValues& in) = nullptr;
  // Saves the current character's state into its record.
  void (*state_save)() = nullptr;
  // The 80-byte weapon record of a character's weapon kind, or null.
  const uint8_t* (*weapon_info)(int32_t type, int32_t weapon_kind) = nullptr;
  uint16_t (*equip_item_id)() = nullptr;
  uint8_t (*equip_count)() = nullptr;
  // Marks the system flag word: a saved game was loaded or written.
  void (*mark_block_loaded)() = nullptr;
};
void save_game_link_install(const SaveGameLink& link);

void save_header_build();
void save_block_build();
void save_block_restore();
void save_summary_build(int32_t n);
void save_profile_merge();
void save_profile_apply();
// The current character's record saved into it; an empty link entry does nothing.
void save_state_save();
void save_mark_block_loaded();
