/*
 * Maps a puzzle type number to the handler that runs it.
 */
#include "game/puzzle/puzzle_handlers.h"

#include "game/puzzle/puzzle_dial.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_grade.h"
#include "game/puzzle/puzzle_swap.h"

// The position is the type number, so the order must not change. Types 3 to 5 share one handler,
// as do 8 and 9.
PuzzleHandler g_PuzzleHandlers[kPuzzleTypeCount] = {
    nullptr,           puzzle_dial_lock,  puzzle_number_swap,     puzzle_pipe_slide,
    puzzle_pipe_slide, puzzle_pipe_slide, puzzle_sequence,        puzzle_tile_rotate,
    puzzle_line_push,  puzzle_line_push,  puzzle_challenge_grade, puzzle_challenge_abort,
};

PuzzleHandler puzzle_handler_of(uint8_t type) {
  return type < kPuzzleTypeCount ? g_PuzzleHandlers[type] : nullptr;
}
