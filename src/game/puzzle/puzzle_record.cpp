/*
 * Keeps both values in function statics that start at zero and last between puzzles.
 */
#include "game/puzzle/puzzle_record.h"

PuzzleRecord& puzzle_record() {
  static PuzzleRecord record{};
  return record;
}

uint16_t& puzzle_panel_select() {
  static uint16_t select = 0;
  return select;
}
