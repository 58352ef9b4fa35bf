/*
 * Exchanges commands with the tile objects: issue() posts one and sets busy, the objects count
 * done up as they animate, and play() takes no input until the count is reached. The tile values
 * change in the record as soon as the second slot is chosen, before the animation, so the objects
 * look up where their value has gone. Each frame runs the logic first and steps the objects after
 * it, which lets them see a new command at once.
 */
#include "game/puzzle/puzzle_swap.h"

#include <utility>

#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_input.h"
#include "game/puzzle/puzzle_props.h"

namespace {
enum SwapStep : uint8_t { kStart, kPlay, kSolved, kSolvedLeave, kCancelled };

constexpr uint8_t kLastSlot = kSwapTiles - 1;
constexpr uint16_t kSolvedWait = 60;
constexpr uint32_t kSolvedFadeFrames = 60, kCancelFadeFrames = 30;

// The cursor (sprite 0), drawn moved by its slot's offset.
constexpr PuzzleSprite kSwapSprites[1] = {
    {kPuzzleSpritePlain, 0, 0, 1, 0, 0, 0, 10, 0, 0, 64, 32, 0x80, 0x80, 0x80, 0x80},
};
struct Offset {
  int16_t x, y;
};
constexpr Offset kCursorOffsets[kSwapTiles] = {
    {22, 106}, {107, 106}, {191, 106}, {278, 106}, {364, 106}};

// Second halves and the solving swap wait for both tiles, the rest for one.
uint8_t done_needed(uint8_t command) {
  // A swap thus ends its first half at a count of 1 and its second at 2, with done cleared in
  // between.
  return command == kSwapMoveSecondHalf || command == kSwapSolveSecondHalf ? 2 : 1;
}

// A first half passes straight on to its second with busy still set, so the player cannot act in
// the middle of a swap. The solving swap leaves busy set as well and moves on to the solved step,
// which clears it on leaving.
void command_finished(PuzzleRecord* record, NumberSwapRecord& s) {
  s.done = 0;
  switch (s.command) {
    case kSwapMove:
      s.command = kSwapMoveSecondHalf;
      break;
    case kSwapSolve:
      s.command = kSwapSolveSecondHalf;
      break;
    case kSwapSolveSecondHalf:
      record->sub_step = kSolved;
      s.timer = 0;
      record->phase = 0;
      break;
    default:
      s.busy = 0;
      break;
  }
}

// Leaves done alone: it is already 0 here, cleared at the start and after each finished command.
void issue(NumberSwapRecord& s, uint8_t command) {
  s.command = command;
  s.busy = 1;
}

void choose(NumberSwapRecord& s) {
  if (!s.selecting) {
    s.selected[0] = s.cursor;
    s.selecting = 1;
    issue(s, kSwapFirstChosen);
    return;
  }
  s.selected[1] = s.cursor;
  s.selecting = 0;
  // Tested before the swap, so choosing a slot twice drops the choice and leaves the tiles as they
  // are.
  if (s.selected[1] == s.selected[0]) {
    issue(s, kSwapChoiceCancelled);
    return;
  }
  // The selected slots stay as chosen while their values trade places. From 1 2 3 4 5, slots 0 and
  // 4 give 5 2 3 4 1, and puzzle_board_slot_find(1) then returns 4, the slot that tile must move
  // to.
  std::swap(s.tiles[s.selected[0]], s.tiles[s.selected[1]]);
  if (puzzle_swap_solves(s.tiles)) {
    game_flag_set(kSwapSolvedFlag);
    issue(s, kSwapSolve);
  } else {
    issue(s, kSwapMove);
  }
}

void play(PuzzleRecord* record, NumberSwapRecord& s) {
  if (s.busy) {
    if (s.done >= done_needed(s.command)) command_finished(record, s);
    return;
  }
  const uint32_t cursor = puzzle_cursor_word(), buttons = puzzle_button_word();
  // The cursor stops at both ends instead of wrapping, and right wins when both directions are
  // set.
  if ((cursor & kPuzzleRight) && s.cursor < kLastSlot) {
    ++s.cursor;
    puzzle_sound(kPuzzleSoundCursor);
  } else if ((cursor & kPuzzleLeft) && s.cursor > 0) {
    --s.cursor;
    puzzle_sound(kPuzzleSoundCursor);
  }
  // The first cancel only drops a pending choice; with none pending it leaves the puzzle. Cancel
  // wins over confirm in the same frame.
  if (buttons & kPuzzleCancel) {
    if (!s.selecting) {
      record->sub_step = kCancelled;
      fade_out(kCancelFadeFrames, 0, 0, 0, -1);
    } else {
      s.selecting = 0;
      issue(s, kSwapChoiceCancelled);
    }
  } else if (buttons & kPuzzleConfirm) {
    choose(s);
  }
}

int32_t step(PuzzleRecord* record, NumberSwapRecord& s) {
  switch (record->sub_step) {
    case kStart:
      game_flag_set(kPuzzleRunningFlag);
      // The opening order 1 2 3 4 5 gives 1 x 2 + 3 + 4 - 5 = 4, so the board never starts solved.
      for (uint8_t i = 0; i < kSwapTiles; ++i) s.tiles[i] = uint8_t(i + 1);
      s.selecting = 0;
      s.cursor = 0;
      s.done = 0;
      s.busy = 0;
      record->sub_step = kPlay;
      return 0;
    case kPlay:
      play(record, s);
      return 0;
    case kSolved:
      // Phase 0 holds the solved board for 60 frames and then starts the fade; phase 1 waits for
      // the fade to end.
      if (record->phase == 0) {
        if (++s.timer >= kSolvedWait) {
          fade_out(kSolvedFadeFrames, 0, 0, 0, -1);
          record->phase = 1;
        }
      } else if (fade_frames_left() == 0) {
        record->sub_step = kSolvedLeave;
      }
      return 0;
    case kSolvedLeave:
      game_flag_clear(kPuzzleRunningFlag);
      s.busy = 0;
      return 1;
    default:
      // Cancelling is reported only once the screen is dark, so the tiles and the cursor are drawn
      // throughout the fade.
      if (fade_frames_left() != 0) return 0;
      game_flag_clear(kPuzzleRunningFlag);
      s.busy = 0;
      return -1;
  }
}
}  // namespace

NumberSwapRecord& number_swap_record() {
  static NumberSwapRecord record{};
  return record;
}

bool puzzle_swap_solves(const uint8_t t[kSwapTiles]) {
  // For example 4 5 1 3 2 gives 20 + 1 + 3 - 2 = 22.
  return int32_t(t[0]) * t[1] + t[2] + t[3] - t[4] == kSwapTarget;
}

// Returns 0 or 1, the place in selected and not the board slot, which tells a tile whether it goes
// to the first or the second chosen slot.
int32_t puzzle_swap_slot_of(int32_t value) {
  const NumberSwapRecord& s = number_swap_record();
  for (int32_t i = 0; i < 2; ++i)
    if (s.selected[i] < kSwapTiles && s.tiles[s.selected[i]] == value) return i;
  return -1;
}

int32_t puzzle_board_slot_find(int32_t value) {
  const int32_t i = puzzle_swap_slot_of(value);
  return i < 0 ? -1 : number_swap_record().selected[i];
}

int32_t puzzle_number_swap(PuzzleRecord* record) {
  NumberSwapRecord& s = number_swap_record();
  const int32_t result = step(record, s);
  puzzle_props_step(kPropNumberTile, kSwapTiles);
  const Offset& at = kCursorOffsets[s.cursor < kSwapTiles ? s.cursor : 0];
  puzzle_sprite_draw(kSwapSprites, 0, 0, at.x, at.y);
  return result;
}
