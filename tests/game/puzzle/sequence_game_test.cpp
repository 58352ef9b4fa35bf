/*
 * Plays the sequence puzzle through its handler and tests its input step alone. A scripted player
 * reads the puzzle's own state each frame and gives the button it waits for, which carries whole
 * rounds to a win or to a chosen point. The input step is called directly where exact frame counts
 * matter. Winning, a wrong press, a missed press and the time limit are each followed to their
 * end.
 */
#include "game/puzzle/sequence_game.h"

#include <gtest/gtest.h>

#include "class/c_pad.h"
#include "family_support.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"
#include "game/record/game_record.h"

namespace {
using family::frame;
using family::Pad;

constexpr uint32_t kWonFlag = 3075, kTimeFlag = 347;

int32_t sequence(PuzzleRecord* r) { return puzzle_sequence(r); }

// The difficulty chooses the set of sequences, then round and position choose the symbol. A
// negative entry has no button and gives 0, so it never indexes the button table.
uint32_t wanted() {
  const SequenceState& s = sequence_state();
  const int8_t symbol = sequence_of(game_record().difficulty, s.round)[s.position];
  return symbol < 0 ? 0 : kSequenceButtons[symbol];
}

// A player who presses each symbol's button for one frame while the input waits for it.
Pad good_player() {
  const PuzzleRecord& r = puzzle_record();
  if (r.phase != 2) return {};
  // Mark 1 waits for a press and mark 2 for the release of the same button, so a symbol takes at
  // least two frames. Outside these the pad stays empty, since a stray button could count as a
  // wrong press.
  if (r.mark == 1) return Pad{.held = wanted(), .pressed = wanted()};
  if (r.mark == 2) return Pad{.released = wanted()};
  return {};
}

// Frames of the good player until the handler answers or `stop` holds.
int32_t play_until(const std::function<bool()>& stop, int limit = 12000) {
  // The stop condition is tested before each frame. A result of 0 means that it held or that the
  // limit ran out, so callers check the state they wanted.
  for (int i = 0; i < limit && !stop(); ++i)
    if (const int32_t r = frame(sequence, good_player())) return r;
  return 0;
}

TEST(Sequence, AllFiveRoundsWonSetTheFlagOnBothSets) {
  for (uint8_t difficulty : {1, 3}) {
    SCOPED_TRACE(int(difficulty));
    family::fresh(6, 0);
    game_record().difficulty = difficulty;
    EXPECT_EQ(play_until([] { return false; }), 1);
    EXPECT_TRUE(game_flag_test(kWonFlag));
    EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
    EXPECT_EQ(sequence_state().round, kSequenceRounds);
    // The win must come before the time limit, and hp still at 0 shows that the time-out, which
    // sets it to -1, did not happen.
    EXPECT_LT(sequence_state().frame_count, kSequenceFrameLimit);
    EXPECT_EQ(game_player().hp, 0);
  }
}

// The input of round 0 (first symbol 1, the up button), started.
void input_started() {
  family::fresh(6, 0);
  PuzzleRecord& r = puzzle_record();
  r.mark = 0;
  family::set_pad({});
  ASSERT_EQ(puzzle_sequence_input(r), 0);
  ASSERT_EQ(r.mark, 1);
}

TEST(Sequence, WhatTheInputMakesOfTheHeldButtons) {
  struct Case {
    const char* name;
    uint32_t held;
    uint8_t mark;
  };
  // Mark 2 is a press taken as right, 10 a lost round and 1 still waiting. Two buttons lose even
  // when one is the right one, while a bit outside the eight is ignored.
  const Case cases[] = {
      {"the symbol's button", 0x10, 2},           {"the stick held that way", 0x20000, 2},
      {"two buttons at once", 0x10 | 0x2000, 10}, {"another button", 0x40, 10},
      {"a button outside the eight", 0x1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_started();
    family::set_pad(Pad{.held = c.held});
    EXPECT_EQ(puzzle_sequence_input(puzzle_record()), 0);
    EXPECT_EQ(puzzle_record().mark, c.mark);
  }
}

TEST(Sequence, AWrongPressLosesTheRoundAfterSixtyFrames) {
  input_started();
  family::set_pad(Pad{.held = 0x10 | 0x80});
  puzzle_sequence_input(puzzle_record());
  // The pad is emptied after the wrong press, so the 60 calls counted below run on the lost mark
  // alone and releasing the button does not save the round.
  family::set_pad({});
  int calls = 0, result = 0;
  while (result == 0 && calls < 200) result = (++calls, puzzle_sequence_input(puzzle_record()));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(calls, 60);
}

TEST(Sequence, PressingNothingLosesTheRound180FramesAfterTheInputBegan) {
  input_started();
  // Starts at 1 because input_started has already made the first call; the loss therefore comes on
  // call 181, 180 after it.
  int calls = 1, result = 0;
  while (result == 0 && calls < 400) result = (++calls, puzzle_sequence_input(puzzle_record()));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(calls, 181);
}

TEST(Sequence, ALostRoundRestartsAtRoundZeroWithTheTimeRunning) {
  family::fresh(6, 0);
  play_until([] { return sequence_state().round == 3 && puzzle_record().phase == 2; });
  ASSERT_EQ(sequence_state().round, 3);
  const uint16_t before = sequence_state().frame_count;
  family::idle_while(
      sequence, [] { return puzzle_record().phase == 2; }, 400);
  EXPECT_EQ(puzzle_record().phase, 10);
  EXPECT_EQ(sequence_state().round, 0);
  family::idle_while(
      sequence, [] { return puzzle_record().phase == 10; }, 400);
  EXPECT_EQ(puzzle_record().phase, 0);
  // The wait for a press alone takes 180 frames, so a larger gain shows that the restart did not
  // set the clock back.
  EXPECT_GT(sequence_state().frame_count, before + 180);
  EXPECT_EQ(puzzle_record().sub_step, 1);
}

TEST(Sequence, TheTimeLimitKillsThePlayerAndEndsInTheGameOverMode) {
  PuzzleRecord& r = family::fresh(6, 0);
  game_flag_set(kTimeFlag);
  frame(sequence);
  // One below the limit, so the next frame reaches it with sub-step 1 unchanged and the frame
  // after that acts on it. The mode changes one frame later still. The handler returns 0
  // throughout, neither won nor lost.
  sequence_state().frame_count = kSequenceFrameLimit - 1;
  EXPECT_EQ(frame(sequence), 0);
  EXPECT_EQ(r.sub_step, 1);
  EXPECT_EQ(frame(sequence), 0);
  EXPECT_EQ(r.sub_step, 10);
  EXPECT_EQ(game_player().hp, -1);
  EXPECT_FALSE(game_flag_test(kTimeFlag));
  EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
  EXPECT_EQ(game_record().mode, 0);
  EXPECT_EQ(frame(sequence), 0);
  EXPECT_EQ(game_record().mode, 1);
  EXPECT_EQ(r.step, 0);
  EXPECT_EQ(r.sub_step, 0);
}
}  // namespace
