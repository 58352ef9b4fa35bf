/*
 * Checks how a challenge time becomes a rank and a score, and how a challenge is closed by grading
 * or by aborting. The first tests call the ranking function directly with times and courses. The
 * fixture tests then run the two closing calls on the global puzzle record, after marking a
 * challenge as running.
 */
#include <gtest/gtest.h>

#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/puzzle/puzzle_grade.h"
#include "game/record/game_record.h"
#include "puzzle_test_support.h"

// Rank 2 of course 0 runs from 18000 to 31500 and from 199 down to 175. The time 24750 is 6750
// into it, so the score is 199 - trunc(6750 * 24 / 13500) = 187.
TEST(PuzzleGrade, RanksAndScoresTheChallengeTime) {
  struct Case {
    uint32_t timer;
    uint8_t course;
    uint8_t rank, score;
  } cases[] = {
      {0, 0, 1, 200},      {18000, 0, 1, 200},  // equal to a threshold: the better rank
      {18001, 0, 2, 199},                       // the share of the span truncates to 0
      {24750, 0, 2, 187},                       // half-way through rank 2: 199 - 12
      {31500, 0, 2, 175},  {31501, 0, 3, 175},
      {58500, 0, 4, 125},  {109800, 0, 8, 30},  // the bottom of rank 8
      {109801, 0, 9, 30},                       // past every threshold
      {5000000, 0, 9, 30}, {36001, 1, 2, 199},
      {49500, 1, 2, 187},                       // half-way through course 1's rank 2
      {76500, 2, 2, 175},  {96750, 2, 3, 163},  // 175 - trunc(20250 * 25 / 40500) = 175 - 12
      {24750, 7, 2, 187},                       // an unknown course grades as course 0
  };
  for (const Case& c : cases) {
    ChallengeGrade g = puzzle_challenge_rank(c.timer, c.course);
    EXPECT_EQ(g.rank, c.rank) << c.timer << " course " << int(c.course);
    EXPECT_EQ(g.score, c.score) << c.timer << " course " << int(c.course);
  }
}

TEST(PuzzleGrade, ScoreFallsWithTimeAndNeverBelowTheFloor) {
  for (uint8_t course = 0; course < kChallengeCourses; ++course) {
    // Starts above the best score, so the first comparison of each course holds.
    uint8_t last = 255;
    // The step of 97 samples the ranks at uneven places, and the range runs well past the point
    // where course 0 reaches its floor.
    for (uint32_t t = 0; t < 400000; t += 97) {
      uint8_t s = puzzle_challenge_rank(t, course).score;
      ASSERT_LE(s, last) << t;
      ASSERT_GE(s, kChallengeScoreFloor) << t;
      last = s;
    }
  }
}

class PuzzleChallengeEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    puzzle_test_reset_console();
    puzzle_record() = PuzzleRecord{};
    // Both marks of a running challenge are set, so the tests can see them being cleared.
    game_flag_set(kChallengeRunningFlag);
    state_word_a() |= kSAChallengeMode;
  }
};

TEST_F(PuzzleChallengeEnd, GradeWritesRankScoreAndStopsTheChallenge) {
  game_record().challenge_timer = 24750;
  PuzzleRecord& r = puzzle_record();
  r.course = 0;
  EXPECT_EQ(puzzle_challenge_grade(&r), 1);
  EXPECT_EQ(r.rank, 2);
  EXPECT_EQ(r.score, 187);
  EXPECT_EQ(r.graded, 1);
  EXPECT_FALSE(game_flag_test(kChallengeRunningFlag));
  EXPECT_FALSE(game_flag_test(4));
  // Takes no record and works on the global one, which is why r has to refer to puzzle_record()
  // and not to a copy.
  puzzle_graded_clear();
  EXPECT_EQ(r.graded, 0);
}

TEST_F(PuzzleChallengeEnd, AbortStopsTheTimerWithRankZero) {
  PuzzleRecord& r = puzzle_record();
  // A rank left from before, so that the 0 below is known to come from the abort. Unlike grading,
  // it leaves graded at 0.
  r.rank = 5;
  EXPECT_EQ(puzzle_challenge_abort(&r), 1);
  EXPECT_EQ(r.rank, 0);
  EXPECT_EQ(r.graded, 0);
  EXPECT_FALSE(game_flag_test(kChallengeRunningFlag));
  EXPECT_EQ(state_word_a() & kSAChallengeMode, 0u);
}
