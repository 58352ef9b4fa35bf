#pragma once
// The records of the menus and save screens that the game flow reads and writes: the game
// settings, the visited bits of the second stage, the save-point warp's return position and
// the loaded game's location.
#include <cstdint>

inline constexpr uint32_t kResultsWords = 11;
inline constexpr uint32_t kSettingsChoiceWords = 8;  // 256 bits for the pick-up choice rows

struct GameSettings {
  uint32_t unlock = 0;
  uint32_t new_unlock = 0;
  uint8_t start_kind = 0;  // 0-5
  uint8_t new_game_options[5] = {};
  uint8_t special_mode = 0;
  uint8_t game_over_count = 0;  // at most 2
  uint32_t results[kResultsWords] = {};
  uint32_t frame_buffer_descriptors[3] = {};  // console addresses
  uint8_t challenge_course = 0;
  uint8_t spare[3] = {};
  // Bit n is in word n / 32 under mask 0x80000000 >> (n % 32).
  uint32_t choice_bits[kSettingsChoiceWords] = {};
};
extern GameSettings g_Settings;

// The rooms of the second stage ever entered: room r is bit 0x80000000 >> (r % 32) of word
// (r >> 5) & 7 (the ninth word is kept but never indexed). Kept in the save data.
struct StageBVisitedBits {
  uint32_t words[9] = {};
};
static_assert(sizeof(StageBVisitedBits) == 36);
extern StageBVisitedBits g_StageBVisited;

// Stored by the save-point warp; read by the player placement while state word A has 0x100000.
struct ReturnPosition {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float yaw = 0.0f;
};
static_assert(sizeof(ReturnPosition) == 16);
// The warp record's own position (warp_record.h), under the name the placement knows.
extern ReturnPosition& g_ReturnPosition;

// Read by the player placement while state word 0 has 0x8.
struct LoadedGameLocation {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int16_t yaw = 0;
  uint16_t spare = 0;
};
static_assert(sizeof(LoadedGameLocation) == 16);
extern LoadedGameLocation g_LoadedGameLocation;
