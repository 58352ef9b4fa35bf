/*
 * Runs a lock of three dials as a state machine stepped once per call. puzzle_dial_lock dispatches
 * on the record's sub-step, then steps the dial props and draws the cover and windows. While
 * playing, input turns a dial or moves between dials, and the matching code leads through a short
 * wait, the sliding cover and a last pause into a fade. Cancel jumps straight to that fade, so
 * both ways end with the same result. The dial state lives in one static record, which
 * puzzle_dial_check also reads.
 */
#include "game/puzzle/puzzle_dial.h"

#include "game/effect/effect_services.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_input.h"
#include "game/puzzle/puzzle_props.h"
#include "game/puzzle/puzzle_sparkle.h"

namespace {
// kLeave has no case of its own: the default branch of puzzle_dial_lock handles it.
enum DialStep : uint8_t { kStart, kPlay, kOpened, kCoverSlides, kShowOpen, kLeave = 10 };

constexpr uint8_t kCode[kDialCount] = {3, 1, 4};
constexpr uint8_t kValueLow = 1, kValueHigh = 6;
constexpr uint8_t kLayerSwitchOpened = 0xfc;
constexpr uint16_t kOpenedFrames = 30, kSparkleAt = 16, kShowOpenFrames = 30;
constexpr uint8_t kCoverStep = 2;
constexpr uint32_t kLeaveFadeFrames = 20;
constexpr uint32_t kSoundTurn = 0x1006080f, kSoundTurnToCode = 0x1106080f,
                   kSoundCoverOpens = 0x1206080f;

// The cover (sprite 0, its texture word the cover offset) and the three dial windows.
constexpr PuzzleSprite kDialSprites[4] = {
    {kPuzzleSpritePlain, 0, 0, 0, 0, 176, 96, 20, 0, 0, 160, 112, 0x80, 0x80, 0x80, 0x80},
    {kPuzzleSpritePlain, 0, 0, 1, 0, 160, 208, 10, 0, 112, 64, 64, 0x80, 0x80, 0x80, 0x80},
    {kPuzzleSpritePlain, 0, 0, 1, 0, 224, 208, 10, 64, 112, 64, 64, 0x80, 0x80, 0x80, 0x80},
    {kPuzzleSpritePlain, 0, 0, 1, 0, 288, 208, 10, 128, 112, 64, 64, 0x80, 0x80, 0x80, 0x80},
};

bool reads_code() { return puzzle_dial_check(kCode[0], kCode[1], kCode[2]); }

// Changes the value at once and leaves `turning` set, which blocks further dial input until it is
// cleared. Direction -1 counts up and wraps 6 to 1; +1 counts down and wraps 1 to 6. The sound is
// chosen last because reads_code must see the new value.
void turn(DialLockRecord& d, int8_t direction) {
  uint8_t& v = d.values[d.dial];
  d.turning = uint8_t(d.dial + 1);
  d.direction = direction;
  if (direction < 0)
    v = v >= kValueHigh ? kValueLow : uint8_t(v + 1);
  else
    v = v <= kValueLow ? kValueHigh : uint8_t(v - 1);
  puzzle_sound(reads_code() ? kSoundTurnToCode : kSoundTurn);
}

void play(PuzzleRecord* record, DialLockRecord& d) {
  if (!d.turning) {
    const uint32_t cursor = puzzle_cursor_word();
    // Tested only with the dials idle, so the lock does not open in the middle of the turn that
    // completes the code.
    if (reads_code()) {
      effect_set_layer_switch(kLayerSwitchOpened);
      record->sub_step = kOpened;
      d.timer = kOpenedFrames;
    } else if (cursor & kPuzzleUp) {
      turn(d, -1);
    } else if (cursor & kPuzzleDown) {
      turn(d, +1);
    } else if ((cursor & kPuzzleLeft) && d.dial > 0) {
      --d.dial;
      puzzle_sound(kPuzzleSoundCursor);
    } else if ((cursor & kPuzzleRight) && d.dial < kDialCount - 1) {
      ++d.dial;
      puzzle_sound(kPuzzleSoundCursor);
    }
  }
  // Cancel is read whether a dial turns or the lock has just opened: leaving wins.
  if (puzzle_cursor_word() & kPuzzleCancel) {
    record->sub_step = kLeave;
    // kStart does not reset these two, so a turn cut short by cancel has to be dropped here or it
    // could block the dials in the next run.
    d.turning = 0;
    d.direction = 0;
    fade_out(kLeaveFadeFrames, 0, 0, 0, -1);
  }
}

void draw(const DialLockRecord& d) {
  puzzle_sprite_draw(kDialSprites, 0, d.cover, 0, 0);
  for (int n = 1; n < 4; ++n) puzzle_sprite_draw(kDialSprites, n, 0, 0, 0);
}
}  // namespace

DialLockRecord& dial_lock_record() {
  static DialLockRecord record{};
  return record;
}

int32_t puzzle_dial_check(uint8_t a, uint8_t b, uint8_t c) {
  const DialLockRecord& d = dial_lock_record();
  return d.values[0] == a && d.values[1] == b && d.values[2] == c;
}

int32_t puzzle_dial_lock(PuzzleRecord* record) {
  DialLockRecord& d = dial_lock_record();
  const uint8_t step = record->sub_step;
  switch (step) {
    case kStart:
      record->sub_step = kPlay;
      d.dial = 0;
      d.values[0] = 1, d.values[1] = 2, d.values[2] = 3;
      d.cover = 0;
      game_flag_set(kPuzzleRunningFlag);
      break;
    case kPlay:
      play(record, d);
      break;
    case kOpened:
      if (d.timer > 0) --d.timer;
      // Counting down from 30, the timer reaches 16 on the 14th frame of this sub-step.
      if (d.timer == kSparkleAt) puzzle_sparkles();
      if (d.timer == 0) {
        record->sub_step = kCoverSlides;
        d.cover = 0;
        puzzle_sound(kSoundCoverOpens);
      }
      break;
    case kCoverSlides:
      // The sum is an int and is clamped to the open offset; from 0 in steps of 2 the cover takes
      // 56 frames to reach 112.
      d.cover = d.cover + kCoverStep >= kDialCoverOpen ? kDialCoverOpen : d.cover + kCoverStep;
      if (d.cover >= kDialCoverOpen) {
        record->sub_step = kShowOpen;
        d.timer = kShowOpenFrames;
      }
      break;
    case kShowOpen:
      if (d.timer > 0) --d.timer;
      if (d.timer == 0) {
        record->sub_step = kLeave;
        game_flag_set(kDialSolvedFlag);
        fade_out(kLeaveFadeFrames, 0, 0, 0, -1);
      }
      break;
    default:
      // Returns before the props and the draw, so neither runs during the fade. The sub-step goes
      // back to kStart so that the next run sets the dials up again.
      if (fade_frames_left() != 0) return 0;
      record->sub_step = kStart;
      game_flag_clear(kPuzzleRunningFlag);
      return 1;
  }
  puzzle_props_step(kPropDial, kDialCount);
  draw(d);
  return 0;
}
