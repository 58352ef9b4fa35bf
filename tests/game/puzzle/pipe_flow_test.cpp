/*
 * Checks how water spreads through a pipe board and whether the built-in boards are well formed
 * and solvable, by calling the flow routine on plain PipeState values without running frames. The
 * board helper turns a compact case into a state, and pipe_flow_run fills in its levels and
 * reports whether the puzzle is solved. The board tests read the table through pipe_board, and the
 * last one searches the slides of each board for its shortest solution. That search finds the hole
 * by scanning, so it depends on each board having one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/puzzle/pipe_board.h"

namespace {
constexpr uint8_t H = kPipeHole;

struct Case {
  const char* name;
  uint8_t columns, rows;
  std::vector<uint8_t> cells;
  uint8_t source;
  std::vector<uint8_t> goals;
  std::vector<uint8_t> sliding;  // cells whose tile is still moving
  bool solved;
  // The expected distance from the source, counted from 1 at the source cell; 0 is a dry cell.
  std::vector<uint8_t> levels;
};

PipeState board(const Case& c) {
  // Starting from an all-zero state leaves the unlisted cells without openings and the tiles at
  // rest, so a case names just what matters to it.
  PipeState s{};
  s.columns = c.columns;
  s.rows = c.rows;
  for (size_t i = 0; i < c.cells.size(); ++i) s.cells[i] = c.cells[i];
  s.source_row = c.source;
  s.goal_count = uint8_t(c.goals.size());
  for (size_t g = 0; g < c.goals.size(); ++g) s.goals[g] = c.goals[g];
  for (uint8_t i : c.sliding) s.slide[i] = kPipeEast;
  return s;
}

TEST(PipeFlow, WaterSpreadsLevelByLevelAndLeavesOnlyByGoalRows) {
  // The cells are bit sets of openings: 1 east, 2 west, 4 north, 8 south. So 3 is a horizontal
  // pipe, 12 a vertical one and 11 a horizontal one with a branch to the south. In the joining
  // case water goes from cell 0 east to cell 1 and south to cell 2, both level 2, and meets in
  // cell 3 at level 3.
  const Case cases[] = {
      {"straight", 3, 1, {3, 3, 3}, 0, {0}, {}, true, {1, 2, 3}},
      {"source without a west opening", 3, 1, {12, 3, 3}, 0, {0}, {}, false, {0, 0, 0}},
      {"east edge of a row that is no goal",
       3,
       2,
       {3, 3, 3, 0, 0, 0},
       0,
       {1},
       {},
       false,
       {1, 2, 3, 0, 0, 0}},
      {"west opening in column 0 of another row",
       3,
       2,
       {12, 0, 0, 3, 3, 3},
       0,
       {1},
       {},
       false,
       {0, 0, 0, 0, 0, 0}},
      {"two goals, one reached",
       3,
       2,
       {3, 3, 3, 3, 3, 3},
       0,
       {0, 1},
       {},
       false,
       {1, 2, 3, 0, 0, 0}},
      {"two goals, both reached",
       3,
       2,
       {3, 3, 11, 0, 0, 5},
       0,
       {0, 1},
       {},
       true,
       {1, 2, 3, 0, 0, 4}},
      {"a sliding tile carries no water", 3, 1, {3, 3, 3}, 0, {0}, {1}, false, {1, 0, 0}},
      {"the hole stops the water", 3, 1, {3, H, 3}, 0, {0}, {}, false, {1, 0, 0}},
      {"pipes must face each other", 3, 1, {3, 12, 3}, 0, {0}, {}, false, {1, 0, 0}},
      {"two branches join", 2, 2, {11, 10, 5, 7}, 0, {1}, {}, true, {1, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipeState s = board(c);
    // Starts as the opposite of the expected answer, so a run that fails to write it is caught in
    // both directions.
    bool solved = !c.solved;
    pipe_flow_run(s, &solved);
    EXPECT_EQ(solved, c.solved);
    for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_EQ(s.level[i], c.levels[i]) << "cell " << i;
  }
}

TEST(PipeFlow, TheSourceStartsNewWaterOnlyWhenItWasDry) {
  PipeState s = board({"", 3, 1, {3, 3, 3}, 0, {0}, {}, true, {}});
  bool solved = false;
  pipe_flow_run(s, &solved);
  // The source was dry before this run, so the new water begins at level 1 and enters cell 0 from
  // the west.
  EXPECT_EQ(s.first_new, 1);
  EXPECT_EQ(s.last_level, 3);
  EXPECT_TRUE(s.flow[0] & kPipeWest);
  EXPECT_TRUE(s.flow[2] & kPipeWest);
  // On the second run the source is already wet, so no water newly enters there, and the levels of
  // the first run have moved to prev_level.
  pipe_flow_run(s, &solved);
  EXPECT_FALSE(s.flow[0] & kPipeWest);
  EXPECT_EQ(s.prev_level[2], 3);
}

TEST(PipeBoards, EveryBoardHasOneHoleAndGoalsInsideIt) {
  for (uint32_t n = 1; n < kPipeBoardCount; ++n) {
    SCOPED_TRACE(n);
    const PipeBoard* b = pipe_board(n);
    ASSERT_NE(b, nullptr);
    uint8_t cols, rows;
    pipe_size_dims(b->size, &cols, &rows);
    // Exactly one hole matters beyond looks: without one, the scan for it in the search below
    // would run past the cells.
    int holes = 0;
    for (int i = 0; i < cols * rows; ++i) holes += b->cells[i] == kPipeHole;
    EXPECT_EQ(holes, 1);
    EXPECT_LT(b->source_row, rows);
    for (int g = 0; g < b->goal_count; ++g) EXPECT_LT(b->goals[g], rows);
  }
  EXPECT_EQ(pipe_board(kPipeBoardCount), nullptr);
}
}  // namespace

namespace {
// Water over the board after the slides so far; the hole swaps with a neighbour per slide.
bool flows(const PipeState& s) {
  // The run writes its levels into the state, so it works on a copy and the search's own states
  // stay dry.
  PipeState t = s;
  bool solved = false;
  pipe_flow_run(t, &solved);
  return solved;
}

TEST(PipeBoards, EveryBoardNeedsExactlyItsMoves) {
  for (uint32_t n = 1; n < kPipeBoardCount; ++n) {
    SCOPED_TRACE(n);
    const PipeBoard* b = pipe_board(n);
    PipeState start{};
    pipe_size_dims(b->size, &start.columns, &start.rows);
    start.source_row = b->source_row;
    start.goal_count = b->goal_count;
    for (int g = 0; g < kPipeMaxGoals; ++g) start.goals[g] = b->goals[g];
    for (int i = 0; i < kPipeMaxCells; ++i) start.cells[i] = b->cells[i];
    // A board that flows before a slide counts as 0 moves, which then has to match the table like
    // the other results.
    int shortest = flows(start) ? 0 : -1;
    std::vector<PipeState> level{start};
    // Six slides are the limit of the search. A board that needs more leaves shortest at -1 and
    // fails the comparison.
    for (int depth = 1; depth <= 6 && shortest < 0; ++depth) {
      std::vector<PipeState> next;
      for (const PipeState& s : level) {
        const int cols = s.columns, cells = cols * s.rows;
        int hole = 0;
        while (s.cells[hole] != kPipeHole) ++hole;
        for (int step : {-1, 1, -cols, cols}) {
          const int from = hole + step;
          if (from < 0 || from >= cells) continue;
          // A sideways step must stay in its row. With three columns and the hole at cell 3, a
          // step of -1 gives cell 2, which is in row 0 and not a neighbour.
          if ((step == 1 || step == -1) && from / cols != hole / cols) continue;
          PipeState t = s;
          t.cells[hole] = t.cells[from];
          t.cells[from] = kPipeHole;
          // The rest of the level is still visited, but that can just write the same depth again.
          if (flows(t)) shortest = depth;
          // Slides that undo the one before are kept as well; with at most four per state the six
          // levels stay small enough to search whole.
          next.push_back(t);
        }
      }
      level.swap(next);
    }
    EXPECT_EQ(shortest, b->moves);
  }
}
}  // namespace
