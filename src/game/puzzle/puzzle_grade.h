#pragma once
// The two types that end a challenge game: grading the challenge time (type 10) and the abort
// (type 11).
#include <cstdint>

#include "game/puzzle/puzzle_record.h"

// Game flag 5 is set while a challenge runs.
inline constexpr uint32_t kChallengeRunningFlag = 5;
inline constexpr uint8_t kChallengeCourses = 3;
inline constexpr uint8_t kChallengeThresholds = 8;
inline constexpr uint8_t kChallengeScoreFloor = 30;

struct ChallengeGrade {
  uint8_t rank;   // 1-9
  uint8_t score;  // 30-200
};
// The rank and score of a challenge time in frames; a course outside 0-2 is graded as course 0.
ChallengeGrade puzzle_challenge_rank(uint32_t timer, uint8_t course);

// Type 10: grades the game record's challenge timer into the record and ends the challenge (1).
int32_t puzzle_challenge_grade(PuzzleRecord* record);
// Type 11: stops the challenge ungraded, rank 0 (1).
int32_t puzzle_challenge_abort(PuzzleRecord* record);

// Clears the graded byte: a challenge game starts.
void puzzle_graded_clear();
