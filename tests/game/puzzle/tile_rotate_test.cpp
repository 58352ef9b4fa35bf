/*
 * Tests the puzzle in which a two by two block of tiles is turned clockwise and only a set number
 * of turns is allowed. Helpers bring a board to its play step, move the cursor to a column and let
 * each turn play out. The tests then compare tiles, sounds, flag and result. The last test
 * searches the turns of every board through the real handler, so it checks the board data and the
 * turning code together.
 */
#include "game/puzzle/tile_rotate.h"

#include <gtest/gtest.h>

#include <vector>

#include "family_support.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"
#include "game/stage/area_state.h"

namespace {
using family::frame;
using family::Pad;

constexpr uint16_t kFlag = 901;
constexpr uint32_t kSoundTurn = 0x3206080f;

int32_t tile(PuzzleRecord* r) { return puzzle_tile_rotate(r); }

// Idles until sub-step 1, the only step in which these tests send input. The area is written
// before the first frame so that the handler has it from the start.
void start(uint8_t board, uint16_t area = 0) {
  family::fresh(7, board, kFlag);
  g_AreaState.area = area;
  family::idle_while(tile, [] { return puzzle_record().sub_step != 1; });
  ASSERT_EQ(puzzle_record().sub_step, 1);
}

// Moves the cursor to the block column, turns the block and lets the turn play out. Returns the
// handler's result if the turn ended the puzzle's play.
void turn_at(int column) {
  while (tile_state().cursor_col > column) frame(tile, Pad{.cursor = kPuzzleLeft});
  while (tile_state().cursor_col < column) frame(tile, Pad{.cursor = kPuzzleRight});
  // The confirm lasts one frame; the animation then runs without input, so one call makes one
  // turn.
  frame(tile, Pad{.buttons = kPuzzleConfirm});
  family::idle_while(tile, [] { return tile_state().animating != 0; });
}

TEST(TileRotate, ATurnMovesTheBlockClockwise) {
  start(1);  // 3 4 7 8 / 1 2 5 6
  turn_at(1);
  // Cells run row by row, four to a row. The block 4 7 / 2 5 becomes 2 4 / 5 7, and the outer
  // columns keep their tiles.
  const uint8_t want[8] = {3, 2, 4, 8, 1, 5, 7, 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tile_state().tiles[i], want[i]) << "cell " << i;
  EXPECT_EQ(tile_state().turns_left, 3);
  EXPECT_EQ(tile_state().gears[1], 0x400);
  EXPECT_EQ(family::count_of(kSoundTurn), 1);
}

TEST(TileRotate, TheLastAllowedTurnSolvesOrFails) {
  struct Case {
    const char* name;
    std::vector<int> columns;
    uint16_t area;
    int32_t result;
    bool flag;
    uint32_t extra_sound;
  };
  // The solution goes from 3 4 7 8 / 1 2 5 6 to 3 2 4 8 / 1 5 7 6, then 1 3 4 8 / 5 2 7 6, then 1
  // 3 7 4 / 5 2 6 8, and ends at 1 2 3 4 / 5 6 7 8.
  const Case cases[] = {
      {"board 1's solution", {1, 0, 2, 1}, 0x101, 1, true, 0},
      {"in a challenge area", {1, 0, 2, 1}, 0xbb0, 1, true, kPuzzleSoundChallengeSolved},
      {"one wrong turn", {1, 0, 2, 0}, 0x101, -1, false, 0},
      {"a wrong turn in a challenge area",
       {0, 0, 2, 1},
       0xfbf,
       -1,
       false,
       kPuzzleSoundChallengeFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(1, c.area);
    // Set beforehand in the failing cases, so that finding it clear at the end proves that failure
    // clears it.
    if (!c.flag) game_flag_set(kFlag);
    for (int column : c.columns) {
      ASSERT_EQ(puzzle_record().sub_step, 1);
      turn_at(column);
    }
    EXPECT_EQ(tile_state().turns_left, 0);
    EXPECT_EQ(family::run_idle(tile), c.result);
    EXPECT_EQ(game_flag_test(kFlag), c.flag);
    EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
    if (c.extra_sound) EXPECT_EQ(family::count_of(c.extra_sound), 1);
    // The two challenge sounds are counted together, so the wrong one of the pair, or either
    // outside a challenge area, fails the case.
    EXPECT_EQ(family::count_of(kPuzzleSoundChallengeSolved) +
                  family::count_of(kPuzzleSoundChallengeFailed),
              c.extra_sound ? 1 : 0);
  }
}

TEST(TileRotate, TheCursorStaysOnTheBlockColumnsAndRow) {
  start(1);
  for (int i = 0; i < 5; ++i) frame(tile, Pad{.cursor = kPuzzleRight | kPuzzleDown});
  EXPECT_EQ(tile_state().cursor_col, 2);
  EXPECT_EQ(tile_state().cursor_row, 0);
  for (int i = 0; i < 5; ++i) frame(tile, Pad{.cursor = kPuzzleLeft | kPuzzleUp});
  EXPECT_EQ(tile_state().cursor_col, 0);
  // Two steps right and two left make a sound; pushes against the edge and the up and down inputs
  // make none.
  EXPECT_EQ(family::count_of(kPuzzleSoundCursor), 4);
}

TEST(TileRotate, CancelFails) {
  start(3);
  game_flag_set(kFlag);
  frame(tile, Pad{.buttons = kPuzzleCancel});
  EXPECT_EQ(family::run_idle(tile), -1);
  EXPECT_FALSE(game_flag_test(kFlag));
}

TEST(TileRotate, ABoardOutsideOneToTenEndsAsCancelledAtOnce) {
  for (uint8_t board : {0, 11}) {
    PuzzleRecord& r = family::fresh(7, board, kFlag);
    EXPECT_EQ(puzzle_tile_rotate(&r), -1);
    EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
  }
}
}  // namespace

namespace {
// A board that can be solved in fewer turns fails as well as one that cannot be solved, where
// shortest stays -1. States are not checked for repeats, so a board with three block columns and
// four turns reaches 81 states at its last level.
TEST(TileRotate, EveryBoardNeedsExactlyItsTurns) {
  // Breadth-first over the block turns of each board: the shortest solution is its allowance.
  for (uint8_t board = kRotateBoardFirst; board <= kRotateBoardLast; ++board) {
    SCOPED_TRACE(int(board));
    start(board);
    const int turns = tile_state().turns_left;
    int shortest = -1;
    std::vector<TileState> level{tile_state()};
    for (int depth = 1; depth <= turns && shortest < 0; ++depth) {
      std::vector<TileState> next;
      for (const TileState& s : level) {
        for (uint8_t column = 0; column + 1 < s.columns; ++column) {
          // Each trial starts from a copy of the parent state, including its turns left. The
          // sub-step must be put back to 1 too, because an earlier trial may have ended the play.
          tile_state() = s;
          tile_state().cursor_col = column;
          puzzle_record().sub_step = 1;
          family::set_pad(Pad{.buttons = kPuzzleConfirm});
          puzzle_tile_rotate(&puzzle_record());
          family::set_pad({});
          while (tile_state().animating) puzzle_tile_rotate(&puzzle_record());
          // Sub-step 2 after the animation marks a solved board. The rest of the level still runs,
          // but the outer loop goes no deeper.
          if (puzzle_record().sub_step == 2 && shortest < 0) shortest = depth;
          next.push_back(tile_state());
        }
      }
      level.swap(next);
    }
    EXPECT_EQ(shortest, turns);
  }
}
}  // namespace
