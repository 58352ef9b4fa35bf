#pragma once
// The tile rotation puzzle (type 7): turn 2 x 2 blocks of numbered tiles a quarter clockwise
// until they read 1, 2, 3, ... in reading order.
#include <cstdint>

struct PuzzleSprite;

inline constexpr int kTileMaxCells = 9;
inline constexpr int kRotateBoardFirst = 1, kRotateBoardLast = 10;

// 11 bytes, as the program's data keeps them.
struct RotateBoard {
  uint8_t layout;  // 0 = 3 columns x 2 rows, 1 = 4 x 2, 2 = 3 x 3
  uint8_t turns;
  uint8_t tiles[kTileMaxCells];  // reading order; unused cells 0
};
static_assert(sizeof(RotateBoard) == 11);

// Board 1-10, or null (with one report) for any other parameter.
const RotateBoard* rotate_board(uint32_t parameter);

// The family's fields beside the common puzzle record, in the record's order.
struct TileState {
  uint8_t columns, rows;
  uint8_t cursor_col, cursor_row;  // the top-left cell of the chosen block
  uint8_t animating;
  uint8_t turns_left;
  uint8_t tiles[kTileMaxCells];
  uint8_t prev_tiles[kTileMaxCells];  // before the last turn
  uint16_t gears[3];                  // 12-bit angles
  uint32_t timer;
};

TileState& tile_state();

// The family's sprite table: tile t as sprite t - 1 and, inside the chosen block, t - 1 + 19;
// the turns left as digit 9 + turns (0-9); the gear 27. The boards hold tiles 1-8, so the chosen
// look of a ninth tile would meet the gear.
inline constexpr int kTileSpriteCount = 28;
inline constexpr int kTileSpriteDigit0 = 9, kTileSpriteChosen = 19, kTileSpriteGear = 27;
extern const PuzzleSprite kTileSprites[kTileSpriteCount];
