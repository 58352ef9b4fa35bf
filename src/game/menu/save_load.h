#pragma once
// The save/load layer's record: its image of the save file's profile header. Only the ever-set
// flags are here so far; the counter, the loaded block and the copied records follow with the
// save screens.
#include <cstdint>

inline constexpr uint32_t kEverSetWords = 128;  // 4096 flags, laid out as the game flags

struct SaveLoadRecord {
  uint32_t ever_set[kEverSetWords] = {};  // every game flag ever set in any game
};
extern SaveLoadRecord g_SaveLoad;
