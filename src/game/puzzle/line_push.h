#pragma once
// The line push puzzle (types 8 and 9): pushers on the border of a square board shift a line of
// cells one place; the numbered blocks in the centre must read 1, 2, 3, ... in reading order.
#include <cstdint>

struct PuzzleSprite;

// Cell values.
inline constexpr uint8_t kLineFloor = 0, kLineHole = 255;
inline constexpr uint8_t kLinePushEast = 132, kLinePushWest = 133, kLinePushSouth = 134,
                         kLinePushNorth = 135;
inline constexpr uint8_t kLineMoving = 0x40;  // a cell of the line being pushed
inline constexpr int kLineBoardCount = 8;
inline constexpr int kLineSmallBoards = 4;  // boards 0-3 are 6 x 6 (type 8), 4-7 are 7 x 7

struct LineBoard {
  uint8_t pushes;
  uint8_t cursor_x, cursor_y;  // the cursor's first pusher
  uint8_t spare;
  const uint8_t* cells;  // 6 x 6 or 7 x 7, row by row
};

// The board of a parameter for a puzzle type, or null (with one report) when the parameter is
// past the table or names a board of the other size.
const LineBoard* line_board(uint32_t type, uint32_t parameter);

// Push directions.
enum : uint16_t { kLineEast = 1, kLineWest = 2, kLineSouth = 3, kLineNorth = 4 };

// The family's fields beside the common puzzle record, in the record's order.
struct LineState {
  uint8_t big;  // 0 type 8, 1 type 9
  uint8_t cursor_x, cursor_y;
  uint8_t pushes_left;
  uint8_t columns, rows;
  uint16_t position;  // index into the border positions
  uint8_t board[7][8];
  int16_t push_x, push_y;  // pixels
  uint16_t counter;
  uint16_t line_x, line_y;  // the line's first cell
  uint16_t direction;
  uint16_t line_length;  // 3 for type 8, 4 for type 9
  uint16_t push_frames;  // 8 for type 8, 6 for type 9
};

LineState& line_state();

// True when every centre cell holds its own reading-order number.
bool line_solved(const LineState& s);

// The family's sprite table: floor 0, blocks 1-9, pushers 10-13 (pushing east, west, south,
// north), the cursor 14.
inline constexpr int kLineSpriteCount = 15;
inline constexpr int kLineSpritePusher = 10, kLineSpriteCursor = 14;
extern const PuzzleSprite kLineSprites[kLineSpriteCount];
