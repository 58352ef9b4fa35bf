#pragma once
// The pipe board's picture: tiles by their openings, the markers, the water and the counters.
#include <cstdint>

struct PipeState;
struct PuzzleSprite;

// The family's sprite table: tiles 0-11, entry marker 12, exit marker 13, digits 15-20 (moves
// 0-5), the water bar 24 and the cursor frame 25.
inline constexpr int kPipeSpriteCount = 26;
inline constexpr int kPipeSpriteEntry = 12, kPipeSpriteExit = 13, kPipeSpriteDigit0 = 15,
                     kPipeSpriteWater = 24, kPipeSpriteCursor = 25;
extern const PuzzleSprite kPipeSprites[kPipeSpriteCount];

// The tile sprite of an opening mask 0-15 (the hole has none: -1).
int32_t pipe_sprite_of(uint8_t mask);

void pipe_draw(const PipeState& s);
