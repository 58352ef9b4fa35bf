/*
 * Draws the pipe board from a PipeState without changing it: tiles with their water, then the
 * entry and exit markers, the moves left and the cursor. An opening mask picks the tile's sprite,
 * and the same mask decides which water bars lie over it. Positions come from the state's board
 * origin in steps of 64 pixels.
 */
#include "game/puzzle/pipe_draw.h"

#include "game/puzzle/pipe_board.h"
#include "game/puzzle/puzzle_draw.h"

namespace {
constexpr int kCell = 64;
// The bar is half a cell plus half its own thickness, 32 + 2, so it covers the centre and still
// reaches the edge.
constexpr int kWaterLong = 34, kWaterThin = 4;
constexpr uint16_t kDepth = 0x20;

constexpr PuzzleSprite sprite(uint16_t u, uint16_t v, uint16_t w, uint16_t h, uint16_t depth,
                              uint8_t blend = 0) {
  return PuzzleSprite{
      kPuzzleSpritePlain, 0, 0, blend, 0, 0, 0, depth, u, v, w, h, 0x80, 0x80, 0x80, 0x80};
}
constexpr PuzzleSprite tile(int n) {
  return sprite(uint16_t(n % 4 * kCell), uint16_t(n / 4 * kCell), kCell, kCell, kDepth);
}
constexpr PuzzleSprite digit(int n) { return sprite(uint16_t(n * 16), 224, 16, 24, kDepth - 4, 1); }
// Empty entries hold places in the table, which keeps the digits at 15 to 20 and the water bar at
// 24; removing one would shift the later sprites.
constexpr PuzzleSprite kNone{};
}  // namespace

const PuzzleSprite kPipeSprites[kPipeSpriteCount] = {
    tile(0),
    tile(1),
    tile(2),
    tile(3),
    tile(4),
    tile(5),
    tile(6),
    tile(7),
    tile(8),
    tile(9),
    tile(10),
    tile(11),
    sprite(0, 192, 32, 32, kDepth - 2, 1),   // entry marker
    sprite(32, 192, 32, 32, kDepth - 2, 1),  // exit marker
    kNone,
    digit(0),
    digit(1),
    digit(2),
    digit(3),
    digit(4),
    digit(5),
    kNone,
    kNone,
    kNone,
    sprite(64, 192, kWaterLong, kWaterThin, kDepth - 1, 1),  // water bar
    sprite(128, 192, kCell, kCell, kDepth - 3, 1),           // cursor frame
};

int32_t pipe_sprite_of(uint8_t mask) {
  // Masks with a single opening have no sprite and give -1, as does the hole, 255. Mask 3, east
  // and west, gives sprite 10; mask 0 gives 9, a tile without openings.
  static constexpr int8_t kByMask[16] = {9, -1, -1, 10, -1, 2, 3, 6, -1, 0, 1, 7, 11, 5, 4, 8};
  return mask < 16 ? kByMask[mask] : -1;
}

void pipe_draw(const PipeState& s) {
  const int cols = s.columns, rows = s.rows;
  // While the water animates, only levels up to first_new show; otherwise 255 lets every wet cell
  // through.
  const int shown_level = s.animating_draw ? s.first_new : 255;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int i = r * cols + c;
      const int n = pipe_sprite_of(s.cells[i]);
      if (n < 0) continue;
      int x = s.board_x + kCell * c, y = s.board_y + kCell * r;
      // A sliding tile sits in its new cell and is drawn back toward the cell it left.
      const int back = s.timer * kCell / 5;
      // The offset shrinks with the timer: 5 gives a whole cell of 64 pixels, 2 gives 25 and 0
      // puts the tile in place.
      if (s.slide[i] == kPipeEast) x -= back;
      if (s.slide[i] == kPipeWest) x += back;
      if (s.slide[i] == kPipeNorth) y += back;
      if (s.slide[i] == kPipeSouth) y -= back;
      puzzle_sprite_draw_at(kPipeSprites, n, 0, x, y, 0, 0);
      if (s.level[i] == 0 || s.level[i] > shown_level) continue;
      // The bars start from a 4-pixel square at the tile's centre. East covers x + 30 to x + 64;
      // west begins 30 pixels earlier and covers x to x + 34.
      const int cx = x + kCell / 2 - kWaterThin / 2, cy = y + kCell / 2 - kWaterThin / 2;
      const int reach = kWaterLong - kWaterThin;
      const uint8_t pipe = s.cells[i];
      if (pipe & kPipeEast)
        puzzle_sprite_draw_sized(kPipeSprites, kPipeSpriteWater, 0, cx, cy, -1, -1);
      if (pipe & kPipeWest)
        puzzle_sprite_draw_sized(kPipeSprites, kPipeSpriteWater, 0, cx - reach, cy, -1, -1);
      // The upright arms use the same sprite with width and height exchanged, 4 x 34.
      if (pipe & kPipeNorth)
        puzzle_sprite_draw_sized(kPipeSprites, kPipeSpriteWater, 0, cx, cy - reach, kWaterThin,
                                 kWaterLong);
      if (pipe & kPipeSouth)
        puzzle_sprite_draw_sized(kPipeSprites, kPipeSpriteWater, 0, cx, cy, kWaterThin, kWaterLong);
    }
  }
  puzzle_sprite_draw_at(kPipeSprites, kPipeSpriteEntry, 0, s.entry_x,
                        s.board_y + kCell * s.source_row, 0, 0);
  for (int g = 0; g < s.goal_count && g < kPipeMaxGoals; ++g)
    puzzle_sprite_draw_at(kPipeSprites, kPipeSpriteExit, 0, s.exit_x,
                          s.board_y + kCell * s.goals[g], 0, 0);
  // The table has digits 0 to 5 only; a larger count would pick a sprite that is no digit, so
  // nothing is drawn.
  if (s.moves_left <= 5)
    puzzle_sprite_draw_at(kPipeSprites, kPipeSpriteDigit0 + s.moves_left, 0, 138, 25, 0, 0);
  puzzle_sprite_draw_at(kPipeSprites, kPipeSpriteCursor, 0, s.board_x + kCell * s.cursor_col,
                        s.board_y + kCell * s.cursor_row, 0, 0);
}
