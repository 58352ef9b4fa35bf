#pragma once
// The puzzle families played on boards of their own: their handlers (the table's types 3-9) and
// what the screen asks of their data.
#include <cstdint>

#include "game/puzzle/puzzle_record.h"

// Types 3, 4 and 5: the pipe boards of three sizes.
int32_t puzzle_pipe_slide(PuzzleRecord* record);
// Type 6: the memory game.
int32_t puzzle_sequence(PuzzleRecord* record);
// Type 7: the tile board turned in 2 x 2 blocks.
int32_t puzzle_tile_rotate(PuzzleRecord* record);
// Types 8 and 9: the boards with pushers on their border.
int32_t puzzle_line_push(PuzzleRecord* record);

// The size byte of pipe board `board` (0 = 3 x 3, 1 = 4 x 3, 2 = 4 x 4): a type-3 puzzle runs as
// type 3 + this. 0 for a board outside the table.
uint8_t puzzle_pipe_board_size(uint8_t board);
