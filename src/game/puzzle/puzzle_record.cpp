#include "game/puzzle/puzzle_record.h"

PuzzleRecord& puzzle_record() {
  static PuzzleRecord record{};
  return record;
}
