#pragma once
// The pipe slide puzzle's boards and the water that runs through them.
#include <cstdint>

// Openings of a pipe tile, and the hole.
inline constexpr uint8_t kPipeEast = 1, kPipeWest = 2, kPipeNorth = 4, kPipeSouth = 8;
inline constexpr uint8_t kPipeHole = 255;
inline constexpr int kPipeMaxCells = 16;
inline constexpr int kPipeMaxGoals = 4;
inline constexpr int kPipeBoardCount = 16;

// 24 bytes, as the program's data keeps them.
struct PipeBoard {
  uint8_t size;  // 0 = 3 x 3 (type 3), 1 = 4 columns x 3 rows (type 4), 2 = 4 x 4 (type 5)
  uint8_t moves;
  uint8_t source_row;  // water enters at the west edge of this row
  uint8_t goal_count;
  uint8_t goals[kPipeMaxGoals];  // water must leave at the east edge of each of these rows
  uint8_t cells[kPipeMaxCells];  // reading order, columns x rows used
};
static_assert(sizeof(PipeBoard) == 24);

// Board n, or null (with one report) for a parameter past the sixteen boards.
const PipeBoard* pipe_board(uint32_t parameter);

// The family's fields beside the common puzzle record, in the record's order.
struct PipeState {
  uint8_t cells[kPipeMaxCells];
  uint8_t level[kPipeMaxCells];       // water level of each cell this time (0 = dry)
  uint8_t prev_level[kPipeMaxCells];  // and the previous time
  uint8_t slide[kPipeMaxCells];       // 0 still, else the opening the tile moves toward
  uint8_t flow[kPipeMaxCells];        // the sides by which water enters
  uint8_t first_new;                  // first new level of the water
  uint8_t last_level;
  uint8_t columns, rows;
  uint8_t source_row;
  uint8_t goals[kPipeMaxGoals];
  uint8_t goal_level[kPipeMaxGoals];
  uint8_t prev_goal_level[kPipeMaxGoals];
  uint8_t goal_count;
  uint8_t goals_reached;  // the goal counter of a flow pass
  uint8_t cursor_col, cursor_row;
  uint8_t hole_col, hole_row, prev_hole_col, prev_hole_row;
  uint8_t moves_left;
  uint8_t animating, animating_draw;
  uint8_t spare;
  uint8_t free_slide;  // nothing sets it: 0 lets only the tile next to the hole move
  uint8_t recompute;   // run the water again at the end of the call
  uint16_t entry_x, exit_x, board_x, board_y;
  uint16_t timer;
};

PipeState& pipe_state();

// Columns and rows of a size byte 0-2.
void pipe_size_dims(uint8_t size, uint8_t* columns, uint8_t* rows);

// One water pass over the board (levels, flow bits, goals). Sets *solved when every goal row
// is reached. The caller decides what a pass with nothing new means.
void pipe_flow_run(PipeState& s, bool* solved);
