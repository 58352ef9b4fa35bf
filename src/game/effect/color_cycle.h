#pragma once
// A cursor over a table of colours (0x00BBGGRR in the low 24 bits), kept in its owner's record.
// It lives beside the effects because the area scripts and the effect families both step it.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct ColorCycle {
  uint8_t flags;  // kColorCycle* below
  uint8_t step;   // entries advanced per change
  uint8_t countdown;
  uint8_t index;
  emu::cptr<uint32_t> table;
};
static_assert(sizeof(ColorCycle) == 8);

inline constexpr uint8_t kColorCycleDelayMask = 0x0f;  // frames between changes
inline constexpr uint32_t kColorCycleSizeShift = 4;    // bits 4-5: n, 256 >> n entries
inline constexpr uint8_t kColorCycleRunning = 0x40;
inline constexpr uint8_t kColorCycleLoop = 0x80;

// One frame of the cycle; the current entry's red, green and blue. Past the last entry a looping
// cycle starts again at 0, any other stops (running cleared) on the last entry.
uint32_t color_cycle_step(ColorCycle* cycle);
