#include <gtest/gtest.h>

#include "game/puzzle/puzzle_dial.h"
#include "game/puzzle/puzzle_input.h"
#include "puzzle_test_support.h"

namespace {
class DialLock : public ::testing::Test {
 protected:
  void SetUp() override {
    puzzle_test_reset_console();
    record = PuzzleRecord{};
    dial_lock_record() = DialLockRecord{};
    ASSERT_EQ(frame(0), 0);  // set-up
  }
  // One frame with the cursor word; the dial objects show any turn at once.
  int32_t frame(uint32_t cursor) {
    puzzle_test_input(cursor, 0);
    int32_t result = puzzle_dial_lock(&record);
    dial_lock_record().turning = 0;
    return result;
  }
  // Runs without input until the handler reports or the frames run out; the fades end at once.
  int32_t run_out(int frames) {
    for (int i = 0; i < frames; ++i) {
      puzzle_test_finish_fade();
      if (int32_t r = frame(0)) return r;
    }
    return 0;
  }
  // From 1-2-3 to 3-1-4: dial 0 up twice, dial 1 down, dial 2 up.
  void enter_code() {
    for (uint32_t c : {kPuzzleUp, kPuzzleUp, kPuzzleRight, kPuzzleDown, kPuzzleRight, kPuzzleUp})
      ASSERT_EQ(frame(c), 0);
  }
  PuzzleRecord record{};
};
}  // namespace

TEST_F(DialLock, ThreeOneFourOpensTheLockAndSetsTheFlagBeforeTheFade) {
  EXPECT_TRUE(game_flag_test(kPuzzleRunningFlag));
  enter_code();
  EXPECT_EQ(puzzle_dial_check(3, 1, 4), 1);
  // Opened, cover, shown: the flag is set when the closing fade starts.
  int frames = 0;
  while (record.sub_step != 10 && frames < 200) {
    ASSERT_EQ(frame(0), 0);
    ++frames;
  }
  ASSERT_EQ(record.sub_step, 10);
  EXPECT_TRUE(game_flag_test(kDialSolvedFlag));
  EXPECT_EQ(dial_lock_record().cover, kDialCoverOpen);
  EXPECT_EQ(frame(0), 0);  // the fade still runs
  EXPECT_EQ(run_out(1), 1);
  EXPECT_EQ(record.sub_step, 0);
  EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
}

TEST_F(DialLock, CancelLeavesWithoutTheFlag) {
  ASSERT_EQ(frame(kPuzzleUp), 0);
  ASSERT_EQ(frame(kPuzzleCancel), 0);
  EXPECT_EQ(record.sub_step, 10);
  EXPECT_EQ(run_out(1), 1);
  EXPECT_FALSE(game_flag_test(kDialSolvedFlag));
}

TEST_F(DialLock, WrongCodeNeverOpens) {
  for (uint32_t c : {kPuzzleUp, kPuzzleRight, kPuzzleDown, kPuzzleRight, kPuzzleUp})
    ASSERT_EQ(frame(c), 0);
  EXPECT_EQ(puzzle_dial_check(2, 1, 4), 1);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(frame(0), 0);
  EXPECT_EQ(record.sub_step, 1);
  EXPECT_FALSE(game_flag_test(kDialSolvedFlag));
}

TEST_F(DialLock, CancelInTheFrameTheCodeIsReadOverridesTheOpening) {
  enter_code();
  ASSERT_EQ(frame(kPuzzleCancel), 0);
  EXPECT_EQ(record.sub_step, 10);
  EXPECT_EQ(run_out(200), 1);
  EXPECT_FALSE(game_flag_test(kDialSolvedFlag));
}

TEST_F(DialLock, DialsWrapAndTheCursorStopsAtTheEnds) {
  DialLockRecord& d = dial_lock_record();
  ASSERT_EQ(frame(kPuzzleLeft), 0);
  EXPECT_EQ(d.dial, 0);
  ASSERT_EQ(frame(kPuzzleDown), 0);  // 1 down wraps to 6
  EXPECT_EQ(d.values[0], 6);
  ASSERT_EQ(frame(kPuzzleUp), 0);  // 6 up wraps to 1
  EXPECT_EQ(d.values[0], 1);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(frame(kPuzzleRight), 0);
  EXPECT_EQ(d.dial, 2);
}

TEST_F(DialLock, NoTurnIsTakenWhileADialStillTurns) {
  puzzle_test_input(kPuzzleUp, 0);
  puzzle_dial_lock(&record);  // turning stays set: the dial objects have not shown it
  EXPECT_EQ(dial_lock_record().turning, 1);
  EXPECT_EQ(dial_lock_record().direction, -1);
  puzzle_dial_lock(&record);
  EXPECT_EQ(dial_lock_record().values[0], 2);
}
