// The pipe slide puzzle (types 3, 4 and 5): slide tiles into the hole until water runs from the
// source row's west edge out of the east edge of every goal row.
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/puzzle/pipe_board.h"
#include "game/puzzle/pipe_draw.h"
#include "game/puzzle/puzzle_board_steps.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"
#include "game/sound/sound_services.h"

namespace {
using puzzle_board::count_down;
using puzzle_board::fail;

constexpr uint32_t kSoundSlide = 0x2001505, kSoundSettle = 0x3001505, kSoundFlow = 0x5001505;
constexpr uint32_t kSoundDrained = 0x6001505;
constexpr uint16_t kSlideFrames = 5;

// Sub-steps of the handler.
enum : uint8_t {
  kSetUp = 0,
  // Must stay the shared value, because shared_step enters play by writing it when the start wait
  // ends. The other sub-steps must avoid 9, 10, 11 and 15, which shared_step takes before the
  // switch in step.
  kPlay = puzzle_board::kPlay,
  kSolved = 2,
  kSolvedExtra = 3,
  kSolvedEnd = 4,
};

// The layout by size: entry-marker x, exit-marker x, board x, board y.
constexpr uint16_t kLayout[3][4] = {{80, 352, 160, 128}, {48, 384, 128, 128}, {48, 384, 128, 96}};

// Rebuilds the whole state from the board data, so nothing carries over from an earlier game. The
// record is left in the start wait with 10 frames on the timer, and shared_step then opens play.
void set_up(PuzzleRecord& record, PipeState& s, const PipeBoard& b) {
  puzzle_sound(kPuzzleSoundOpen);
  game_flag_set(kPuzzleRunningFlag);
  s = PipeState{};
  pipe_size_dims(b.size, &s.columns, &s.rows);
  s.moves_left = b.moves;
  s.source_row = b.source_row;
  s.goal_count = b.goal_count;
  for (int g = 0; g < kPipeMaxGoals; ++g) s.goals[g] = b.goals[g];
  // A board without a hole has nothing to slide: no cell matches the hole's place.
  s.hole_col = s.hole_row = kPipeHole;
  for (int i = 0; i < s.columns * s.rows; ++i) {
    s.cells[i] = b.cells[i];
    if (b.cells[i] == kPipeHole) {
      // Cells are stored row by row: index 7 on a 3-column board is column 1, row 2.
      s.hole_col = uint8_t(i % s.columns);
      s.hole_row = uint8_t(i / s.columns);
    }
  }
  s.prev_hole_col = s.hole_col;
  s.prev_hole_row = s.hole_row;
  const uint16_t* at = kLayout[b.size <= 2 ? b.size : 0];
  s.entry_x = at[0];
  s.exit_x = at[1];
  s.board_x = at[2];
  s.board_y = at[3];
  s.recompute = 1;
  s.timer = 10;
  record.phase = 0;
  record.mark = 0;
  record.sub_step = puzzle_board::kStartWait;
}

// The tiles from the cursor to the hole move one cell toward it.
void slide(PuzzleRecord& record, PipeState& s) {
  const int cols = s.columns;
  const int dc = s.hole_col - s.cursor_col, dr = s.hole_row - s.cursor_row;
  const bool in_row = dr == 0 && dc != 0, in_col = dc == 0 && dr != 0;
  if (!in_row && !in_col) return;
  const int distance = in_row ? (dc < 0 ? -dc : dc) : (dr < 0 ? -dr : dr);
  if (distance != 1 && !s.free_slide) return;
  const int step_c = in_row ? (dc > 0 ? 1 : -1) : 0, step_r = in_col ? (dr > 0 ? 1 : -1) : 0;
  const uint8_t mark = step_c > 0   ? kPipeEast
                       : step_c < 0 ? kPipeWest
                       : step_r < 0 ? kPipeNorth
                                    : kPipeSouth;
  // Walks from the hole back to the cursor so that each tile is copied before its own cell is
  // overwritten. With 4 columns, the hole at (3, 1) and the cursor at (1, 1), cell 7 takes 6, cell
  // 6 takes 5 and cell 5 becomes the hole.
  int c = s.hole_col, r = s.hole_row;
  while (c != s.cursor_col || r != s.cursor_row) {
    const int from = (r - step_r) * cols + (c - step_c);
    s.cells[r * cols + c] = s.cells[from];
    s.slide[r * cols + c] = mark;
    c -= step_c;
    r -= step_r;
  }
  s.cells[r * cols + c] = kPipeHole;
  s.slide[r * cols + c] = 0;
  s.prev_hole_col = s.hole_col;
  s.prev_hole_row = s.hole_row;
  s.hole_col = s.cursor_col;
  s.hole_row = s.cursor_row;
  // One press costs one move, however many tiles shift.
  if (s.moves_left) --s.moves_left;
  puzzle_sound(kSoundSlide);
  s.animating = 1;
  s.timer = kSlideFrames;
  s.recompute = 1;
  record.phase = 1;
}

void play_input(PuzzleRecord& record, PipeState& s) {
  const uint32_t dir = puzzle_cursor_word();
  // Works in int so that a step left from 0 gives -1 and is refused instead of wrapping. At an
  // edge the cursor stays put without a sound.
  auto move = [&](uint8_t& v, int delta, int limit) {
    const int to = v + delta;
    if (to < 0 || to >= limit) return;
    v = uint8_t(to);
    puzzle_sound(kPuzzleSoundCursor);
  };
  if (dir & kPuzzleLeft) move(s.cursor_col, -1, s.columns);
  if (dir & kPuzzleRight) move(s.cursor_col, 1, s.columns);
  if (dir & kPuzzleUp) move(s.cursor_row, -1, s.rows);
  if (dir & kPuzzleDown) move(s.cursor_row, 1, s.rows);
  const uint32_t buttons = puzzle_button_word();
  if (buttons & kPuzzleCancel) {
    // With the timer at 0, the leave sub-step in shared_step acts on the next frame instead of
    // waiting.
    s.timer = 0;
    record.sub_step = puzzle_board::kLeave;
    return;
  }
  if (buttons & kPuzzleConfirm) slide(record, s);
}

// After the water settled: solved, another move, or out of moves.
void settle(PuzzleRecord& record, PipeState& s) {
  // The solved mark is tested before the moves, so water that arrives on the last move still wins.
  if (record.mark == 1) {
    record.sub_step = kSolved;
    s.timer = 30;
  } else if (s.moves_left) {
    s.animating = 0;
  } else {
    fail(record, s.timer);
  }
  record.phase = 0;
  se_stop(kSoundFlow, 10);
}

// Phase 1 holds the slide; phases 2 and 3 then alternate, one frame each, while first_new climbs
// to last_level. With first_new 3 and last_level 5 this takes six frames: up to 4, up to 5, then
// settle.
void animate(PuzzleRecord& record, PipeState& s) {
  switch (record.phase) {
    case 1:
      if (!count_down(s.timer)) return;
      // The marks go before the new flow run, which recompute triggers later in this same frame.
      for (uint8_t& m : s.slide) m = 0;
      puzzle_sound(kSoundSettle);
      s.recompute = 1;
      s.timer = 2;
      record.phase = 2;
      return;
    case 2:
      count_down(s.timer);
      if (s.timer <= 1) {
        record.phase = 3;
        s.timer = 2;
      }
      return;
    case 3:
      count_down(s.timer);
      if (s.timer > 1) return;
      if (s.first_new < s.last_level) {
        ++s.first_new;
        record.phase = 2;
        s.timer = 2;
        return;
      }
      settle(record, s);
      return;
    default:
      return;
  }
}

// Runs between step and the draw on frames that set recompute, so the picture shows the new flow
// at once. It only raises the solved mark; settle acts on it after the levels have been shown.
void water(PuzzleRecord& record, PipeState& s) {
  bool solved = false;
  pipe_flow_run(s, &solved);
  if (solved) record.mark = 1;
  // There is no new level to show. In phase 2, with the slide landed, that ends the move at once;
  // at set-up (phase 0) or the start of a slide (phase 1) nothing follows.
  if (s.last_level < s.first_new) {
    if (record.phase == 2) {
      if (s.moves_left) {
        record.phase = 0;
        s.animating = 0;
      } else {
        fail(record, s.timer);
      }
    }
  } else {
    puzzle_sound(kSoundFlow);
  }
  s.animating_draw = s.animating;
  s.recompute = 0;
}

int32_t step(PuzzleRecord& record, PipeState& s) {
  int32_t shared = 0;
  if (puzzle_board::shared_step(record, s.timer, shared)) return shared;
  switch (record.sub_step) {
    case kSetUp:
      set_up(record, s, *pipe_board(record.parameter));
      return 0;
    case kPlay:
      if (s.animating)
        animate(record, s);
      else
        play_input(record, s);
      return 0;
    // The solved path waits 30 and then 60 frames; a challenge area puts 30 more and its own sound
    // in between, 120 in all.
    case kSolved:
      if (!count_down(s.timer)) return 0;
      puzzle_sound(kSoundDrained);
      if (puzzle_in_challenge_area()) {
        record.sub_step = kSolvedExtra;
        s.timer = 30;
      } else {
        record.sub_step = kSolvedEnd;
        s.timer = 60;
      }
      return 0;
    case kSolvedExtra:
      if (!count_down(s.timer)) return 0;
      puzzle_sound(kPuzzleSoundChallengeSolved);
      record.sub_step = kSolvedEnd;
      s.timer = 60;
      return 0;
    case kSolvedEnd:
      if (!count_down(s.timer)) return 0;
      game_flag_clear(kPuzzleRunningFlag);
      game_flag_set(record.flag);
      return 1;
    default:
      return 0;
  }
}
}  // namespace

int32_t puzzle_pipe_slide(PuzzleRecord* record) {
  PipeState& s = pipe_state();
  // Only set-up reads the board data, so a missing board is turned away here, before a sound plays
  // or a flag changes.
  if (record->sub_step == kSetUp && !pipe_board(record->parameter)) return -1;
  const int32_t result = step(*record, s);
  if (s.recompute) water(*record, s);
  pipe_draw(s);
  return result;
}
