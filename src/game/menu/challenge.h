#pragma once
// The counters of the timed challenge mode: one global record that the challenge scripts clear
// at each challenge's start and grade at its end, the weapons count hits into, and the extras'
// challenge screen and ranking read.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct PopupEntry;

struct ChallengeRecord {
  uint16_t challenge_number;
  uint16_t mode_option;  // the mode option of the run, taken at reset
  uint16_t start_value;
  uint32_t best_combo;     // the run's highest combo, raised by the scripts at each challenge's end
  uint32_t highest_combo;  // of the current challenge
  uint32_t combo;          // hits in a row
  uint32_t level;
  uint32_t misses;
  uint32_t score;
  uint32_t total;  // sum of the run's challenge scores
  uint32_t result_kind;
  emu::cptr<PopupEntry> popups;  // the 256 popup entries of popups_init
};
extern ChallengeRecord g_Challenge;

inline constexpr uint16_t kChallengeStartValue = 30;
inline constexpr int32_t kChallengeArea = 0xE02;
// While the player's state flags hold it, a miss keeps the combo.
inline constexpr uint32_t kPlayerSpecialMode = 0x80;

// A new run of challenge n: number, mode option, start value 30, total, result kind and best
// combo; then music variant 0 of the challenge area.
void challenge_reset(int32_t n);
void challenge_level_reset();
void challenge_level_up();
// hit non-zero: combo + 1 (the highest combo follows); 0: a miss.
void challenge_combo_update(int32_t hit);
// The counting rule itself, for a record and the player's state flags.
void challenge_combo_count(ChallengeRecord& record, int32_t hit, uint32_t player_flags);

// The player's state flag word. The player layer cannot be reached from here yet (a stand-in).
uint32_t challenge_player_flags();
