#pragma once
// The sparkle effects of the puzzle screen: six sparkles round the opened dial lock, and the
// memory game's backdrop, which shares their update.
#include <cstdint>

struct EffectInstance;

inline constexpr uint32_t kPuzzleEffectCategory = 0x20000000;

// One sparkle at (x, y) of the 512 x 448 screen; null when no effect could be made.
EffectInstance* puzzle_sparkle_spawn(int32_t x, int32_t y);
// The six sparkles round the dial lock.
void puzzle_sparkles();
// The memory game's backdrop; null when no effect could be made.
EffectInstance* puzzle_backdrop_create();
// The sparkles' update routine, installed on each of them.
void puzzle_sparkle_update(EffectInstance* effect);
