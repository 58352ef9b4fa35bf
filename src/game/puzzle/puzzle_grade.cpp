#include "game/puzzle/puzzle_grade.h"

#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/puzzle/puzzle_input.h"
#include "game/record/game_record.h"

namespace {
// Frames by course: a time above the k-th threshold ranks below k + 1.
constexpr uint32_t kThresholds[kChallengeCourses][kChallengeThresholds] = {
    {18000, 31500, 45000, 58500, 72000, 85500, 99000, 109800},
    {36000, 63000, 90000, 117000, 144000, 171000, 198000, 219600},
    {36000, 76500, 117000, 157500, 198000, 238500, 279000, 311400},
};
constexpr uint8_t kRankTop = 1, kRankBottom = kChallengeThresholds + 1;
constexpr uint8_t kScoreTop = 200;
// The score span of ranks 2-8, from the rank's top to its bottom.
constexpr uint8_t kSpanTop[kChallengeThresholds - 1] = {199, 175, 150, 125, 100, 75, 50};
constexpr uint8_t kSpanBottom[kChallengeThresholds - 1] = {175, 150, 125, 100, 75, 50, 30};
}  // namespace

ChallengeGrade puzzle_challenge_rank(uint32_t timer, uint8_t course) {
  const uint32_t* t = kThresholds[course < kChallengeCourses ? course : 0];
  uint8_t rank = kRankTop;
  for (int k = 0; k < kChallengeThresholds; ++k)
    if (timer > t[k]) ++rank;
  if (rank == kRankTop) return {rank, kScoreTop};
  if (rank == kRankBottom) return {rank, kChallengeScoreFloor};
  const int i = rank - 2;
  const uint32_t low = t[rank - 2], high = t[rank - 1];
  const int32_t top = kSpanTop[i], span = top - kSpanBottom[i];
  // The share of the span is truncated before it is taken off, so a time just past a threshold
  // keeps the rank's top score.
  const int32_t taken = int32_t(float(timer - low) * float(span) / float(high - low));
  const int32_t score = top - taken;
  return {rank, uint8_t(score < kChallengeScoreFloor ? kChallengeScoreFloor : score)};
}

int32_t puzzle_challenge_grade(PuzzleRecord* record) {
  const ChallengeGrade g = puzzle_challenge_rank(game_record().challenge_timer, record->course);
  record->rank = g.rank;
  record->score = g.score;
  record->graded = 1;
  game_flag_set(kPuzzleRunningFlag);
  game_flag_clear(kChallengeRunningFlag);
  ++record->sub_step;
  game_flag_clear(kPuzzleRunningFlag);
  return 1;
}

int32_t puzzle_challenge_abort(PuzzleRecord* record) {
  game_flag_clear(kChallengeRunningFlag);
  state_word_a() &= ~kSAChallengeMode;
  record->rank = 0;
  game_flag_clear(kPuzzleRunningFlag);
  return 1;
}

void puzzle_graded_clear() { puzzle_record().graded = 0; }
