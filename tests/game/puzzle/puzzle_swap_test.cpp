/*
 * Checks the equation of the number swap on its own and then the whole handler, driven one frame
 * at a time. The fixture sets the input words, calls puzzle_number_swap and reads the outcome from
 * the swap record and the puzzle record. No tile objects run here, so the tests raise the done
 * count themselves, and a command stays busy until they do. Each test starts from the order 1 2 3
 * 4 5 that the set-up frame leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_input.h"
#include "game/puzzle/puzzle_swap.h"
#include "puzzle_test_support.h"

TEST(NumberSwapEquation, OnlyTheFourOrdersSolve) {
  std::vector<std::vector<uint8_t>> solving;
  uint8_t t[kSwapTiles] = {1, 2, 3, 4, 5};
  do {
    if (puzzle_swap_solves(t)) solving.push_back({t, t + kSwapTiles});
  } while (std::next_permutation(t, t + kSwapTiles));
  // The loop starts from the sorted order and next_permutation goes upwards, so the solutions are
  // found in ascending order and must be listed that way here.
  const std::vector<std::vector<uint8_t>> expected = {
      {4, 5, 1, 3, 2}, {4, 5, 3, 1, 2}, {5, 4, 1, 3, 2}, {5, 4, 3, 1, 2}};
  EXPECT_EQ(solving, expected);
}

TEST(NumberSwapEquation, NoSingleSwapOfTheStartSolves) {
  // With b above a, the ten different pairs are tried once each.
  for (int a = 0; a < kSwapTiles; ++a)
    for (int b = a + 1; b < kSwapTiles; ++b) {
      uint8_t t[kSwapTiles] = {1, 2, 3, 4, 5};
      std::swap(t[a], t[b]);
      EXPECT_FALSE(puzzle_swap_solves(t)) << a << " " << b;
    }
}

namespace {
class NumberSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    puzzle_test_reset_console();
    record = PuzzleRecord{};
    // The swap record lives outside the fixture, so it would carry its state from one test to the
    // next if it were not cleared here.
    number_swap_record() = NumberSwapRecord{};
    ASSERT_EQ(frame(0, 0), 0);  // set-up
  }
  int32_t frame(uint32_t cursor, uint32_t buttons) {
    puzzle_test_input(cursor, buttons);
    return puzzle_number_swap(&record);
  }
  // Takes one cursor step a frame and reads the slot again after each. A failed assertion leaves
  // this helper only, not the test that called it.
  void cursor_to(uint8_t slot) {
    NumberSwapRecord& s = number_swap_record();
    while (s.cursor != slot) ASSERT_EQ(frame(s.cursor < slot ? kPuzzleRight : kPuzzleLeft, 0), 0);
  }
  // The tile objects finish `n` command halves.
  void tiles_done(uint8_t n) {
    // The count is added to, not replaced; the idle frame after it is what lets the handler see
    // the new value.
    number_swap_record().done = uint8_t(number_swap_record().done + n);
    ASSERT_EQ(frame(0, 0), 0);
  }
  // Chooses slots a and b and plays both halves of the swap; the command that was issued.
  uint8_t swap(uint8_t a, uint8_t b) {
    NumberSwapRecord& s = number_swap_record();
    cursor_to(a);
    EXPECT_EQ(frame(0, kPuzzleConfirm), 0);
    EXPECT_EQ(s.command, kSwapFirstChosen);
    tiles_done(1);
    EXPECT_EQ(s.busy, 0);
    cursor_to(b);
    EXPECT_EQ(frame(0, kPuzzleConfirm), 0);
    const uint8_t issued = s.command;
    tiles_done(1);  // first half: the second half starts, still busy
    EXPECT_TRUE(s.busy);
    // The codes of the two halves are consecutive, so the second is known from the first. The
    // first half ends after one report, the second after two.
    EXPECT_EQ(s.command, issued + 1);
    tiles_done(1);  // one tile of two is not enough
    EXPECT_EQ(s.command, issued + 1);
    tiles_done(1);
    return issued;
  }
  PuzzleRecord record{};
};
}  // namespace

TEST_F(NumberSwap, TwoSwapsSolveAndTheHandlerReportsAfterTheFade) {
  EXPECT_EQ(swap(0, 3), kSwapMove);
  EXPECT_EQ(number_swap_record().busy, 0);
  EXPECT_FALSE(game_flag_test(kSwapSolvedFlag));
  // 1 2 3 4 5 becomes 4 2 3 1 5 by the first swap and 4 5 3 1 2 by this one, which is among the
  // solving orders.
  EXPECT_EQ(swap(1, 4), kSwapSolve);
  EXPECT_TRUE(game_flag_test(kSwapSolvedFlag));
  const uint8_t solved[kSwapTiles] = {4, 5, 3, 1, 2};
  EXPECT_TRUE(std::equal(solved, solved + kSwapTiles, number_swap_record().tiles));
  EXPECT_EQ(record.sub_step, 2);
  // The phase holds for 59 frames and changes on the 60th, which also starts the fade.
  for (int i = 0; i < 59; ++i) ASSERT_EQ(frame(0, 0), 0);
  EXPECT_EQ(record.phase, 0);
  ASSERT_EQ(frame(0, 0), 0);
  EXPECT_EQ(record.phase, 1);
  EXPECT_EQ(screen_fade()->duration, 60u);
  ASSERT_EQ(frame(0, 0), 0);  // the fade runs
  puzzle_test_finish_fade();
  ASSERT_EQ(frame(0, 0), 0);
  EXPECT_EQ(frame(0, 0), 1);
  EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
}

TEST_F(NumberSwap, SameSlotTwiceCancelsTheChoiceWithoutAMove) {
  NumberSwapRecord& s = number_swap_record();
  cursor_to(2);
  ASSERT_EQ(frame(0, kPuzzleConfirm), 0);
  tiles_done(1);
  ASSERT_EQ(frame(0, kPuzzleConfirm), 0);
  EXPECT_EQ(s.command, kSwapChoiceCancelled);
  EXPECT_EQ(s.selecting, 0);
  tiles_done(1);
  EXPECT_EQ(s.busy, 0);
  const uint8_t start[kSwapTiles] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(std::equal(start, start + kSwapTiles, s.tiles));
}

TEST_F(NumberSwap, CancelDropsAChoiceThenLeaves) {
  NumberSwapRecord& s = number_swap_record();
  ASSERT_EQ(frame(0, kPuzzleConfirm), 0);
  tiles_done(1);
  ASSERT_EQ(frame(0, kPuzzleCancel), 0);
  EXPECT_EQ(s.command, kSwapChoiceCancelled);
  // The first cancel only drops the chosen tile and play goes on in sub-step 1. With nothing
  // chosen, the second one leaves the puzzle.
  EXPECT_EQ(record.sub_step, 1);
  tiles_done(1);
  ASSERT_EQ(frame(0, kPuzzleCancel), 0);
  EXPECT_EQ(record.sub_step, 4);
  EXPECT_EQ(screen_fade()->duration, 30u);
  ASSERT_EQ(frame(0, 0), 0);
  puzzle_test_finish_fade();
  EXPECT_EQ(frame(0, 0), -1);
  EXPECT_FALSE(game_flag_test(kSwapSolvedFlag));
}

TEST_F(NumberSwap, TilesAskWhichChosenSlotHoldsTheirValue) {
  cursor_to(1);
  ASSERT_EQ(frame(0, kPuzzleConfirm), 0);
  tiles_done(1);
  cursor_to(3);
  ASSERT_EQ(frame(0, kPuzzleConfirm), 0);
  // Slots 1 and 3 now hold 4 and 2.
  EXPECT_EQ(puzzle_swap_slot_of(4), 0);
  // The answer is an index into the two choices, not a board slot: 2 now lies in slot 3, the
  // second chosen. A value in neither chosen slot gives -1. No half has been reported done yet, so
  // the tiles array changes as soon as the second choice is confirmed.
  EXPECT_EQ(puzzle_swap_slot_of(2), 1);
  EXPECT_EQ(puzzle_swap_slot_of(5), -1);
}
