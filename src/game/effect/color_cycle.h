#pragma once
// A cursor over a table of colours that effect instances and area scripts step once a frame.
// It lives with the effect layer so that the families below the area scripts can step it too.
#include <cstdint>

#include "emu/memory/console_memory.h"

// A cursor over a table of colours (0x00BBGGRR in the low 24 bits), kept in its owner's record.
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

// True when the cycle names no table, or a word-aligned one that lies in console memory with all
// its entries: the address comes from an instance's parameter bytes, which placed records fill
// from area data.
bool color_cycle_table_ok(const ColorCycle& cycle);

// One frame of the cycle; the current entry's red, green and blue. Past the last entry a looping
// cycle starts again at 0, any other stops (running cleared) on the last entry.
uint32_t ascr_color_cycle_step(ColorCycle* cycle);
