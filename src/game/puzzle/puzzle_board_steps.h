#pragma once
// The sub-steps the board puzzles share: the wait before play and the way out after a failure or
// a cancel, with the counters they run on (each board keeps its timer in a width of its own).
#include <cstdint>

#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_input.h"
#include "game/puzzle/puzzle_record.h"

namespace puzzle_board {

inline constexpr uint8_t kPlay = 1;
inline constexpr uint8_t kFailedExtra = 9;
inline constexpr uint8_t kLeave = 10;
inline constexpr uint8_t kLeaveFade = 11;
inline constexpr uint8_t kStartWait = 15;

// One frame less on the timer; true once it is out.
template <typename Timer>
bool count_down(Timer& timer) {
  if (timer) --timer;
  return timer == 0;
}

// Out of moves: the challenge areas sound the failure after 30 frames; elsewhere the puzzle
// leaves after 60.
template <typename Timer>
void fail(PuzzleRecord& record, Timer& timer) {
  if (puzzle_in_challenge_area()) {
    record.sub_step = kFailedExtra;
    timer = 30;
  } else {
    record.sub_step = kLeave;
    timer = 60;
  }
}

// Runs the wait before play and the leaving sub-steps: false (result untouched) for any other
// sub-step, else result is -1 once the fade is done, 0 before.
template <typename Timer>
bool shared_step(PuzzleRecord& record, Timer& timer, int32_t& result) {
  const uint8_t step = record.sub_step;
  if (step != kStartWait && step != kFailedExtra && step != kLeave && step != kLeaveFade)
    return false;
  result = 0;
  switch (step) {
    case kStartWait:
      if (count_down(timer)) record.sub_step = kPlay;
      return true;
    case kFailedExtra:
      if (!count_down(timer)) return true;
      puzzle_sound(kPuzzleSoundChallengeFailed);
      record.sub_step = kLeave;
      timer = 80;
      return true;
    case kLeave:
      if (!count_down(timer)) return true;
      puzzle_sound(kPuzzleSoundLeave);
      fade_out(20, 0, 0, 0, -1);
      record.sub_step = kLeaveFade;
      return true;
    case kLeaveFade:
      if (fade_frames_left() != 0) return true;
      game_flag_clear(record.flag);
      game_flag_clear(kPuzzleRunningFlag);
      result = -1;
      return true;
    default:
      return true;
  }
}

}  // namespace puzzle_board
