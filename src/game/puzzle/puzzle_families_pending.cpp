// Stand-ins until the board families are built: each leaves at once, unsolved, and every pipe
// board is a small one.
#include "game/puzzle/puzzle_families.h"

int32_t puzzle_pipe_slide(PuzzleRecord*) { return -1; }
int32_t puzzle_sequence(PuzzleRecord*) { return -1; }
int32_t puzzle_tile_rotate(PuzzleRecord*) { return -1; }
int32_t puzzle_line_push(PuzzleRecord*) { return -1; }
uint8_t puzzle_pipe_board_size(uint8_t) { return 0; }
