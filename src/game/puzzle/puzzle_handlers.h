#pragma once
// The puzzle types' handlers, one per type, called by the puzzle screen once per frame.
#include <cstdint>

#include "game/puzzle/puzzle_record.h"

// 0 while the puzzle runs; 1 solved (types 8 and 9: also left by cancel); -1 cancelled or failed.
using PuzzleHandler = int32_t (*)(PuzzleRecord* record);

inline constexpr uint8_t kPuzzleTypeCount = 12;  // types 1-11; entry 0 is empty
inline constexpr uint8_t kPuzzleDialLock = 1, kPuzzleNumberSwap = 2, kPuzzlePipeSmall = 3,
                         kPuzzleSequence = 6, kPuzzleChallengeGrade = 10,
                         kPuzzleChallengeAbort = 11;

// Indexed by type. The table is writable so that a handler can be replaced (the tests step the
// screen with their own).
extern PuzzleHandler g_PuzzleHandlers[kPuzzleTypeCount];

// The handler of a type, null for type 0 and types outside the table.
PuzzleHandler puzzle_handler_of(uint8_t type);
