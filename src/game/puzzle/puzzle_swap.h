#pragma once
// Type 2: five number tiles on stage-object props; two are swapped at a time until
// t0 x t1 + t2 + t3 - t4 = 22.
#include <cstdint>

#include "game/puzzle/puzzle_record.h"

inline constexpr uint32_t kSwapSolvedFlag = 3078;
inline constexpr uint8_t kSwapTiles = 5;
inline constexpr int32_t kSwapTarget = 22;

// The command the tile objects animate.
enum SwapCommand : uint8_t {
  kSwapFirstChosen = 0,
  kSwapChoiceCancelled = 1,  // also the same slot chosen twice
  kSwapMove = 2,
  kSwapMoveSecondHalf = 3,
  kSwapSolve = 8,
  kSwapSolveSecondHalf = 9,
};

// The puzzle's own fields; the tile objects read them and count `done` up once per command half.
struct NumberSwapRecord {
  uint8_t cursor;             // 0-4
  uint8_t tiles[kSwapTiles];  // the values 1-5 in slot order
  uint8_t busy;               // the tile objects animate a command
  uint8_t command;            // SwapCommand
  uint8_t selected[2];        // the chosen slots
  uint8_t selecting;          // 1 after the first slot was chosen
  uint8_t done;               // counted up by the tile objects
  uint16_t timer;
};
NumberSwapRecord& number_swap_record();
// The chosen slot (the first, then the second) whose tile holds the value, else -1: where the
// tile object of that value goes in a swap.
int32_t puzzle_board_slot_find(int32_t value);

// True when the tiles in slot order solve t0 x t1 + t2 + t3 - t4 = 22.
bool puzzle_swap_solves(const uint8_t tiles[kSwapTiles]);
// 0 while running; 1 solved; -1 left by cancel.
int32_t puzzle_number_swap(PuzzleRecord* record);
