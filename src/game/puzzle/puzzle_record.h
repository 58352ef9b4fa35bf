#pragma once
// The one puzzle record: what a map trigger asked for (type, board, flag) and the screen's
// steps. Each puzzle family keeps its own fields beside it, in its own module.
#include <cstdint>

struct PuzzleRecord {
  uint8_t step;           // controller step 0-6
  uint8_t sub_step;       // the handler's own step (the controller's fade sub-step in step 0)
  uint8_t phase;          // the handler's second-level step
  uint8_t mark;           // the handler's third-level step or result mark
  uint8_t type;           // 1-11
  uint8_t parameter;      // which board or variant of the type
  uint16_t flag;          // the game flag set when solved, cleared when failed
  uint8_t course;         // challenge course 0-2
  uint8_t rank;           // challenge rank 1-9 (0 after an abort)
  uint8_t score;          // challenge score 30-200
  uint8_t graded;         // 1 after a challenge was graded
  uint32_t sprite_sheet;  // VRAM texture handle of the puzzle's sprites (area 7)
};

PuzzleRecord& puzzle_record();

// The flip-panel puzzle's selection: the number + 1 of the panel being turned over, 0 for none.
// The panels read it each frame.
uint16_t& puzzle_panel_select();
