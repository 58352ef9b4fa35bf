/*
 * Nests three machines on the bytes of the puzzle record: puzzle_sequence() steps by sub_step, the
 * round machine by phase, and the show and the input by mark. The show and the input share that
 * byte, so each sets it back to 0 before it reports. Every round shows its symbols, then checks
 * the pad against the same list. A mistake returns the player to round 0, but the frame count runs
 * on through all attempts, speeds the show up late and finally ends the game.
 */
#include "game/puzzle/sequence_game.h"

#include "base/rand.h"
#include "class/c_system.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/object/object_manager.h"
#include "game/player/player_flow.h"
#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/projector_gs.h"

namespace {
constexpr uint32_t kWonFlag = 3075, kTimeFlag = 347;
constexpr uint16_t kLateFrames = 6666;  // from here the game shows faster and taunts more
constexpr uint32_t kWindowFlags = 0x10000000;
constexpr uint32_t kSoundSymbol = 0x4000206, kSoundPress = 0x3000206, kSoundFinale = 0x2000206;
constexpr uint32_t kDimAlpha = 0x50;
constexpr uint32_t kEightButtons = 0xf0f0;
constexpr uint8_t kSceneClass = 6, kSceneKind = 2, kSceneObjects = 5;

enum : uint8_t { kSetUp = 0, kRun = 1, kWon = 2 };

// Each round repeats the one before and adds to it. The longest rows fill all 13 places with 12
// symbols and the end mark. Shorter rows are padded with 0, which is a real symbol, so reading
// must stop at -1.
constexpr int8_t kEasy[kSequenceRounds][13] = {
    {1, 2, 5, -1},
    {1, 2, 5, 6, 4, -1},
    {1, 2, 5, 6, 4, 2, 1, -1},
    {1, 2, 5, 6, 4, 2, 1, 7, 0, 6, -1},
    {1, 2, 5, 6, 4, 2, 1, 7, 0, 6, 6, 3, -1},
};
constexpr int8_t kHard[kSequenceRounds][13] = {
    {2, 4, 0, -1},
    {2, 4, 0, 3, 2, -1},
    {2, 4, 0, 3, 2, 5, 6, -1},
    {2, 4, 0, 3, 2, 5, 6, 1, -1},
    {2, 4, 0, 3, 2, 5, 6, 1, 2, 5, 3, 7, -1},
};

// Stays true on every call once the timer is at 0 and never wraps below it. The round machine
// relies on this to keep calling the show after its delay has passed. A timer set to n first gives
// true on the n-th call.
bool count_down(uint16_t& timer) {
  if (timer) --timer;
  return timer == 0;
}

// The in-place generator's next value.
uint32_t random_word() { return frand_step(g_System.fast_random[0]); }

void say(int32_t message, uint32_t sound) {
  moji_msg_open(message, kWindowFlags, 0, 0);
  puzzle_sound(sound);
}

const int8_t* current_sequence(const SequenceState& s) {
  return sequence_of(game_record().difficulty, s.round);
}

int8_t symbol_at(const SequenceState& s) { return current_sequence(s)[s.position]; }

bool late(const SequenceState& s) { return s.frame_count >= kLateFrames; }

void round_message(const SequenceState& s) {
  if (s.round == 0) {
    if (random_word() & 0x100)
      say(63, 0x1306080f);
    else
      say(67, 0x1706080f);
  } else if (s.round == 4) {
    say(69, 0x1906080f);
  } else if (random_word() & 0x100) {
    say(65, 0x1506080f);
  } else {
    say(62, 0x1206080f);
  }
}

void lost_message(const SequenceState& s) {
  const uint32_t r = random_word();
  if (!late(s)) {
    if (r & 0x100)
      say(64, 0x1406080f);
    else
      say(73, 0x1d06080f);
    return;
  }
  // Two random bits give four cases, and the default takes two of them, so message 72 comes up for
  // half of the values.
  switch ((r >> 8) & 3) {
    case 0:
      say(73, 0x1d06080f);
      break;
    case 1:
      say(64, 0x1406080f);
      break;
    default:
      say(72, 0x1c06080f);
      break;
  }
}

void won_message() {
  // Of the eight values, two lead to message 66, three to 68 and three to 70.
  const uint32_t pick = (random_word() >> 8) & 7;
  if (pick <= 1)
    say(66, 0x1606080f);
  else if (pick <= 4)
    say(68, 0x1806080f);
  else
    say(70, 0x1a06080f);
}

void step_scene_objects() {
  for (uint8_t n = 0; n < kSceneObjects; ++n)
    if (GameObject* o = obj_find_numbered(kSceneClass, kSceneKind, 0, n)) obj_step(o);
}

// Two GS packets around the scene's objects: layers 7 and 8 narrow and restore the scissor.
void link_scissor(uint32_t layer, uint64_t value) {
  void* at = sys_packet_alloc(64);
  // Without packet memory the layer simply keeps the scissor it had.
  if (at == nullptr) return;
  PacketBuilder b;
  PktInit(&b, at);
  stagegs::open(&b, stagegs::vif(0));
  stagegs::ad(&b, gsreg::kScissor_1, value);
  DmaTag* closing = stagegs::end(&b);
  ot_link_chain(static_cast<DmaTag*>(at), closing, layer);
}

void draw_backdrop(const SequenceState& s) {
  // Only the two upper sprites take the slide, so the finale moves them while the lower pair stays
  // still.
  puzzle_sprite_draw(kSequenceSprites, 0, s.slide, 0, 0);
  puzzle_sprite_draw(kSequenceSprites, 1, s.slide, 0, 0);
  puzzle_sprite_draw(kSequenceSprites, 2, 0, 0, 0);
  puzzle_sprite_draw(kSequenceSprites, 3, 0, 0, 0);
  const uint32_t top = g_System.buffer_index == 0 ? 70 : 69;
  link_scissor(7, stagegs::scissor(0, 512, top, 223));
  link_scissor(8, stagegs::scissor(0, 511, 0, 223));
}

// Here n counts 64 x 64 cells in rows of eight: 20 gives 20 % 8 * 64 = 256 across and 20 / 8 * 64
// = 128 down. A sprite 256 wide covers four cells, which is why the backdrop pieces use 0, 4, 16
// and 20.
constexpr PuzzleSprite sprite(int n, uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
  return PuzzleSprite{kPuzzleSpritePlain,   0, 0, 1,    0,    x,    y,   0x20, uint16_t(n % 8 * 64),
                      uint16_t(n / 8 * 64), w, h, 0x80, 0x80, 0x80, 0x80};
}
// The eight symbols sit in a ring of buttons in the lower band.
constexpr uint16_t kRingX[8] = {96, 160, 224, 288, 352, 416, 192, 320};
constexpr uint16_t kRingY[8] = {300, 300, 300, 300, 300, 300, 370, 370};
}  // namespace

// The order is fixed, since a symbol is added to kSequenceSpriteShown or kSequenceSpriteLit to
// find its sprite. The shown symbols all lie at one place in the middle, and the lit ones lie on
// their own buttons.
const PuzzleSprite kSequenceSprites[kSequenceSpriteCount] = {
    sprite(0, 0, 0, 256, 64),
    sprite(4, 256, 0, 256, 64),
    sprite(16, 0, 384, 256, 64),
    sprite(20, 256, 384, 256, 64),
    sprite(24, 224, 160, 64, 64),
    sprite(25, 224, 160, 64, 64),
    sprite(26, 224, 160, 64, 64),
    sprite(27, 224, 160, 64, 64),
    sprite(28, 224, 160, 64, 64),
    sprite(29, 224, 160, 64, 64),
    sprite(30, 224, 160, 64, 64),
    sprite(31, 224, 160, 64, 64),
    sprite(32, kRingX[0], kRingY[0], 64, 64),
    sprite(33, kRingX[1], kRingY[1], 64, 64),
    sprite(34, kRingX[2], kRingY[2], 64, 64),
    sprite(35, kRingX[3], kRingY[3], 64, 64),
    sprite(36, kRingX[4], kRingY[4], 64, 64),
    sprite(37, kRingX[5], kRingY[5], 64, 64),
    sprite(38, kRingX[6], kRingY[6], 64, 64),
    sprite(39, kRingX[7], kRingY[7], 64, 64),
};

const int8_t* sequence_of(uint32_t difficulty, uint32_t round) {
  // After the last win the round is 5, one past the table, and the clamp keeps the lookup on the
  // final row.
  if (round >= kSequenceRounds) round = kSequenceRounds - 1;
  return difficulty < 2 ? kEasy[round] : kHard[round];
}

SequenceState& sequence_state() {
  static SequenceState s{};
  return s;
}

uint32_t sequence_buttons(uint32_t word) {
  static constexpr uint32_t kStick[4][2] = {
      {0x20000, 0x10}, {0x40000, 0x20}, {0x80000, 0x40}, {0x100000, 0x80}};
  // The stick bits lie outside the button mask, so they are turned into buttons before the mask
  // drops them. A word of 0x20000 comes out as 0x10, the button of symbol 1.
  for (const auto& [stick, button] : kStick)
    if (word & stick) word |= button;
  return word & kEightButtons;
}

// Each symbol takes one period, blank for the first half and visible for the second. With a period
// of 40 the timer reads 39 to 20 while blank and 19 to 0 while the symbol is drawn; late in the
// game the halves last 15 frames each.
int32_t puzzle_sequence_show(PuzzleRecord& record) {
  SequenceState& s = sequence_state();
  const uint16_t period = late(s) ? 30 : 40;
  switch (record.mark) {
    case 0:
      record.mark = 1;
      s.step_timer = period;
      s.position = 0;
      s.shown = 0;
      return 0;
    case 1: {
      count_down(s.step_timer);
      const int8_t symbol = symbol_at(s);
      // The end mark must not reach the draw call: 4 + -1 would select backdrop sprite 3.
      if (s.step_timer < period / 2 && symbol != kSequenceEnd) {
        puzzle_sprite_draw(kSequenceSprites, kSequenceSpriteShown + symbol, 0, 0, 0);
        // The symbol is drawn on many frames, but its sound must start only on the first.
        if (!s.shown) {
          s.shown = 1;
          puzzle_sound(kSoundSymbol);
        }
      }
      if (s.step_timer != 0) return 0;
      ++s.position;
      if (symbol_at(s) != kSequenceEnd) {
        s.step_timer = period;
        s.shown = 0;
      } else {
        // The message that calls for the player's turn opens here, and half a period passes before
        // the input starts.
        record.mark = 2;
        s.step_timer = period / 2;
        if (late(s))
          say(61, 0x1106080f);
        else
          say(60, 0x1006080f);
      }
      return 0;
    }
    case 2:
      if (!count_down(s.step_timer)) return 0;
      record.mark = 0;
      return 1;
    default:
      return 0;
  }
}

// Mark 1 waits for the right button, 2 for its release, 3 closes the round and 10 lets a mistake
// stand for 60 frames before it is reported. Lit buttons and press sounds come first and follow
// the pad in all of these states.
int32_t puzzle_sequence_input(PuzzleRecord& record) {
  SequenceState& s = sequence_state();
  const PadInput& pad = g_Pad.views[0];
  const uint32_t held = sequence_buttons(pad.buttons);
  const uint32_t pressed = sequence_buttons(pad.pressed);
  const uint32_t released = sequence_buttons(pad.released);
  for (int n = 0; n < 8; ++n) {
    if (held & kSequenceButtons[n])
      puzzle_sprite_draw(kSequenceSprites, kSequenceSpriteLit + n, 0, 0, 0);
    if (pressed & kSequenceButtons[n]) puzzle_sound(kSoundPress);
  }
  const int8_t* sequence = current_sequence(s);
  switch (record.mark) {
    case 0:
      record.mark = 1;
      s.step_timer = 180;
      s.position = 0;
      break;
    case 1: {
      const int8_t symbol = sequence[s.position];
      if (symbol == kSequenceEnd) {
        record.mark = 0;
        return 1;
      }
      const uint32_t want = kSequenceButtons[symbol];
      // The whole held word must match, so the right button together with another one counts as a
      // mistake. Holding nothing only lets the time run.
      if (held == want) {
        // The last symbol needs no release: after 10 more frames the round is won, whatever the
        // pad does. Looking one place ahead stays inside the row because the current symbol is not
        // the end mark.
        if (sequence[s.position + 1] == kSequenceEnd) {
          record.mark = 3;
          s.step_timer = 10;
        } else {
          record.mark = 2;
          s.step_timer = 180;
        }
      } else if (held != 0) {
        record.mark = 10;
        s.step_timer = 60;
      }
      break;
    }
    case 2: {
      const uint32_t want = kSequenceButtons[sequence[s.position]];
      // Release is tested first, because on that frame the held word no longer matches and would
      // count as a mistake. The timer is not renewed here, so the 180 frames set at the press
      // cover both the hold and the wait for the next button.
      if (released & want) {
        ++s.position;
        record.mark = 1;
      } else if (held != want) {
        record.mark = 10;
        s.step_timer = 60;
      }
      break;
    }
    case 3:
      // Returns from here directly, since the shared timer check below would report an expired
      // timer as a loss.
      if (!count_down(s.step_timer)) return 0;
      record.mark = 0;
      return 1;
    default:
      break;
  }
  // Reached by running out of time on a press or a hold, and by the end of the delay after a
  // mistake.
  if (s.step_timer == 0) {
    record.mark = 0;
    return -1;
  }
  --s.step_timer;
  return 0;
}

int32_t puzzle_sequence_round(PuzzleRecord& record) {
  SequenceState& s = sequence_state();
  // Kept from before the switch, so the dimmed band fits the phase that ran this frame even when
  // the phase has just changed.
  const uint8_t phase = record.phase;
  switch (record.phase) {
    case 0:
      // The timer is 0 after set-up, so the first round opens its message at once; later rounds
      // wait 90 frames.
      if (count_down(s.phase_timer)) {
        record.phase = 1;
        s.phase_timer = 120;
        round_message(s);
      }
      break;
    case 1:
      // The show is called only after the 120 frames of the message have passed, then once per
      // frame until it reports.
      if (count_down(s.phase_timer) && puzzle_sequence_show(record)) record.phase = 2;
      break;
    case 2: {
      const int32_t r = puzzle_sequence_input(record);
      if (r > 0) {
        record.phase = 3;
      } else if (r < 0) {
        record.mark = 0;
        record.phase = 10;
        s.phase_timer = 120;
        // All rounds must be repeated after a mistake, but frame_count is left as it is, so the
        // lost time is not given back.
        s.round = 0;
        lost_message(s);
      }
      break;
    }
    case 3:
      ++s.round;
      if (s.round < kSequenceRounds) {
        record.phase = 0;
        s.phase_timer = 90;
        won_message();
      } else {
        record.phase = 4;
        s.phase_timer = 60;
        say(66, 0x1606080f);
      }
      break;
    case 4:
      if (count_down(s.phase_timer)) {
        record.phase = 5;
        s.phase_timer = 60;
        puzzle_sound(kSoundFinale);
      }
      break;
    case 5:
      // Two units a frame for 60 frames slide the upper sprites by 120 in all.
      s.slide = uint16_t(s.slide + 2);
      if (count_down(s.phase_timer)) return 1;
      break;
    case 10:
      if (count_down(s.phase_timer)) {
        record.mark = 0;
        record.phase = 0;
      }
      break;
    default:
      break;
  }
  if (phase == 0 || phase == 1 || phase == 10) puzzle_dim_band(1, kDimAlpha);
  if (phase == 2) puzzle_dim_band(0, kDimAlpha);
  // Winning the last round makes this false and stops the clock, so the finale cannot run out of
  // time.
  if (s.round < kSequenceRounds) {
    if (s.frame_count >= kSequenceFrameLimit) {
      game_flag_clear(kTimeFlag);
      pl_kill(&game_player());
      return -1;
    }
    ++s.frame_count;
  }
  // Scales the count to a gauge of 200: frame 5000 gives 100 and the limit gives 200.
  puzzle_gauge_set(s.frame_count * 200 / kSequenceFrameLimit);
  puzzle_gauge_draw();
  return 0;
}

int32_t puzzle_sequence(PuzzleRecord* record) {
  SequenceState& s = sequence_state();
  int32_t result = 0;
  bool game_over = false;
  switch (record->sub_step) {
    case kSetUp:
      record->sub_step = kRun;
      record->phase = record->mark = 0;
      game_flag_set(kPuzzleRunningFlag);
      // The state outlives a puzzle, so a new game has to clear the round, the frame count and the
      // slide left by the last one.
      s = SequenceState{};
      puzzle_gauge_clear();
      break;
    case kRun: {
      const int32_t r = puzzle_sequence_round(*record);
      if (r > 0) {
        record->sub_step = kWon;
        fade_out(30, 0, 0, 0, -1);
      } else if (r < 0) {
        record->sub_step = 10;
        game_flag_clear(kPuzzleRunningFlag);
      }
      step_scene_objects();
      break;
    }
    case kWon:
      // The won flag is set and success reported only when the screen is dark.
      if (fade_frames_left() == 0) {
        record->sub_step = kSetUp;
        game_flag_clear(kPuzzleRunningFlag);
        game_flag_set(kWonFlag);
        result = 1;
      }
      break;
    default:
      // The time ran out: the game-over mode takes over from the puzzle screen.
      record->sub_step = kSetUp;
      record->step = 0;
      // The result stays 0 here, so the screen's run() does not overwrite the step that was just
      // set back to 0.
      game_over = true;
      break;
  }
  // Drawn in every step, so the backdrop stays up through the winning fade and on the frame that
  // changes the mode.
  draw_backdrop(s);
  if (game_over) game_set_mode(1);
  return result;
}
