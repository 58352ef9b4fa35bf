/*
 * Drives the push-a-line puzzle frame by frame through its handler and checks the board, the push
 * allowance, the story flag and the result. A test sets up a board with start, then feeds pad
 * input; the handler keeps its phase in puzzle_record().sub_step and the board in line_state(),
 * both global. Phase 1 takes input, 2 plays a push and 3 is the wait after a solution, so a push
 * must play out before the next one is entered. The last test uses the handler itself as the move
 * generator of a search over the boards.
 */
#include "game/puzzle/line_push.h"

#include <gtest/gtest.h>

#include <vector>

#include "family_support.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"

namespace {
using family::frame;
using family::Pad;

constexpr uint16_t kFlag = 902;
constexpr uint32_t kSoundConfirm = 0x3406080f;
constexpr uint32_t kPadRight = 0x20, kPadLeft = 0x80;

int32_t line(PuzzleRecord* r) { return puzzle_line_push(r); }

struct Spot {
  int x, y;
};

// The set-up takes one frame, after which the handler must be taking input. A failed ASSERT leaves
// just this helper, so the calling test still runs on.
void start(uint8_t type, uint8_t board) {
  family::fresh(type, board, kFlag);
  frame(line);
  ASSERT_EQ(puzzle_record().sub_step, 1);
}

// Walks the cursor along the border to the pusher at the spot, pushes and lets the push play
// out. Returns the result of the frame that ended the push.
void push_from(Spot at) {
  // Twelve steps to the right are a full lap of the larger border, which has twelve places (the
  // smaller has eight), so a border spot is reached from wherever the cursor stands. A spot off
  // the border ends the loop as well and fails the asserts below.
  for (int i = 0; i < 12 && (line_state().cursor_x != at.x || line_state().cursor_y != at.y); ++i)
    frame(line, Pad{.pressed = kPadRight});
  ASSERT_EQ(line_state().cursor_x, at.x);
  ASSERT_EQ(line_state().cursor_y, at.y);
  frame(line, Pad{.buttons = kPuzzleConfirm});
  // A push that is refused leaves sub_step at 1, so this wait ends at once and the helper also
  // serves pushers that face a hole.
  family::idle_while(line, [] { return puzzle_record().sub_step == 2; });
}

TEST(LinePush, ThePushesAllowedSolveOrFail) {
  struct Case {
    const char* name;
    uint8_t type, board;
    std::vector<Spot> pushes;
    int32_t result;
    bool flag;
  };
  const Case cases[] = {
      {"board 0's solution", 8, 0, {{5, 3}, {2, 5}, {0, 2}, {3, 0}}, 1, true},
      {"board 0, last push wrong", 8, 0, {{5, 3}, {2, 5}, {0, 2}, {2, 0}}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.type, c.board);
    // The losing case starts with the flag set, so finding it clear at the end shows that losing
    // clears it.
    if (!c.flag) game_flag_set(kFlag);
    for (const Spot& s : c.pushes) {
      ASSERT_EQ(puzzle_record().sub_step, 1);
      push_from(s);
    }
    // Both cases make four pushes, board 0's whole allowance, so they differ just in whether the
    // final board is solved.
    EXPECT_EQ(line_state().pushes_left, 0);
    EXPECT_EQ(line_solved(line_state()), c.result == 1);
    EXPECT_EQ(family::run_idle(line), c.result);
    EXPECT_EQ(game_flag_test(kFlag), c.flag);
    EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
  }
}

TEST(LinePush, APushShiftsTheLineAndLeavesAHoleByThePusher) {
  start(8, 0);
  push_from({0, 2});  // row 2: 132 1 0 0 - 133
  // The tiles 1 0 0 each move one column east into the hole at column 4. The hole comes out at
  // column 1, beside the pusher, and the pushers at both ends stay where they are.
  const uint8_t want[6] = {kLinePushEast, kLineHole, 1, 0, 0, kLinePushWest};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(line_state().board[2][x], want[x]) << "column " << x;
  EXPECT_EQ(line_state().pushes_left, 3);
}

TEST(LinePush, APusherFacingAHolePushesNothing) {
  struct Case {
    const char* name;
    std::vector<Spot> before;
    Spot pusher;
  };
  const Case cases[] = {
      {"a hole in the data", {}, {0, 3}},
      {"the same pusher twice", {{2, 5}}, {2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(8, 0);
    for (const Spot& s : c.before) push_from(s);
    // This must be a copy, because line_state() is the live state that the next push would change.
    const LineState before = line_state();
    // Drops the sounds of the set-up pushes, so the count below covers the refused push alone: it
    // still plays the confirm sound although it costs no push.
    family::sounds().clear();
    push_from(c.pusher);
    EXPECT_EQ(puzzle_record().sub_step, 1);
    EXPECT_EQ(line_state().pushes_left, before.pushes_left);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(line_state().board[y][x], before.board[y][x]);
    EXPECT_EQ(family::count_of(kSoundConfirm), 1);
  }
}

TEST(LinePush, TheCursorWrapsAroundTheBorder) {
  start(9, 4);  // twelve places, starting at the fourth, (2, 6)
  // The fourth place is position 3, so four steps left go 2, 1, 0 and then wrap to 11. The step
  // right wraps back to 0, and each of the five steps plays the cursor sound.
  for (int i = 0; i < 4; ++i) frame(line, Pad{.pressed = kPadLeft});
  EXPECT_EQ(line_state().position, 11);
  EXPECT_EQ(line_state().cursor_x, 2);
  EXPECT_EQ(line_state().cursor_y, 0);
  frame(line, Pad{.pressed = kPadRight});
  EXPECT_EQ(line_state().position, 0);
  EXPECT_EQ(family::count_of(kPuzzleSoundCursor), 5);
}

TEST(LinePush, CancelLeavesWithOneAndTheFlagAsItWasExceptInTheSolvedWait) {
  start(8, 0);
  push_from({5, 3});
  // Set by hand in the middle of the puzzle, so that cancelling can be seen to leave it alone;
  // losing would have cleared it.
  game_flag_set(kFlag);
  frame(line, Pad{.buttons = kPuzzleConfirm});  // (5, 3) again: its neighbour is now a hole
  frame(line, Pad{.pressed = kPadLeft});
  frame(line, Pad{.pressed = kPadLeft});  // (2, 5)
  frame(line, Pad{.buttons = kPuzzleConfirm});
  // The push must still be playing here, since the point is that cancel also works during a push.
  ASSERT_EQ(puzzle_record().sub_step, 2);
  EXPECT_EQ(frame(line, Pad{.buttons = kPuzzleCancel}), 1);
  EXPECT_TRUE(game_flag_test(kFlag));
  EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
  EXPECT_EQ(family::count_of(kPuzzleSoundLeave), 1);

  start(8, 0);
  for (const Spot s : {Spot{5, 3}, Spot{2, 5}, Spot{0, 2}, Spot{3, 0}}) push_from(s);
  ASSERT_EQ(puzzle_record().sub_step, 3);
  // In phase 3 the cancel is ignored: the frame returns 0 and the puzzle still runs on to its
  // solved result.
  EXPECT_EQ(frame(line, Pad{.buttons = kPuzzleCancel}), 0);
  EXPECT_EQ(family::run_idle(line), 1);
  EXPECT_TRUE(game_flag_test(kFlag));
}

TEST(LinePush, ABoardOfTheWrongSizeOrPastTheTableEndsAsCancelledAtOnce) {
  struct Case {
    uint8_t type, board;
  };
  // Type 8 takes the boards below kLineSmallBoards and type 9 the ones from there on, so 4 is
  // refused for type 8 and 3 for type 9. The other two numbers lie past the table. The first call
  // already answers -1 and leaves the running flag clear.
  for (const Case& c : {Case{8, 4}, Case{9, 3}, Case{9, 8}, Case{8, 200}}) {
    SCOPED_TRACE(c.board);
    PuzzleRecord& r = family::fresh(c.type, c.board, kFlag);
    EXPECT_EQ(puzzle_line_push(&r), -1);
    EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
  }
}

TEST(LinePush, EveryBoardNeedsExactlyItsPushes) {
  // Breadth-first over the pushes of each board: the shortest solution is its allowance.
  for (uint8_t board = 0; board < kLineBoardCount; ++board) {
    SCOPED_TRACE(int(board));
    const uint8_t type = board < kLineSmallBoards ? 8 : 9;
    start(type, board);
    // Holds the states reachable in depth - 1 pushes. Repeated states are kept, so a level can
    // grow by a factor of eight or twelve per push.
    std::vector<LineState> level{line_state()};
    int shortest = -1;
    const int pushes = line_state().pushes_left;
    // The search stops at the allowance, so an unsolvable board leaves shortest at -1. A solution
    // in fewer pushes also fails the final comparison, for example 3 against an allowance of 4.
    for (int depth = 1; depth <= pushes && shortest < 0; ++depth) {
      std::vector<LineState> next;
      for (const LineState& s : level) {
        for (uint16_t place = 0; place < (s.big ? 12 : 8); ++place) {
          // The handler works on the global state, so each try puts back the whole parent state.
          // The phase needs resetting too, because the try before may have left it at 3 or at the
          // losing end.
          line_state() = s;
          line_state().position = place;
          puzzle_record().sub_step = 1;
          // Confirm with no move: the cursor follows the place.
          family::set_pad(Pad{.buttons = kPuzzleConfirm});
          puzzle_line_push(&puzzle_record());
          // Still not in phase 2 means that the pusher faces a hole: nothing moved and there is no
          // new state to follow.
          if (puzzle_record().sub_step != 2) continue;
          // The pad is released before the push plays out, so the held confirm is not read again.
          family::set_pad(Pad{});
          while (puzzle_record().sub_step == 2) puzzle_line_push(&puzzle_record());
          if (puzzle_record().sub_step == 3 && shortest < 0) shortest = depth;
          next.push_back(line_state());
        }
      }
      level.swap(next);
    }
    EXPECT_EQ(shortest, pushes);
  }
}
}  // namespace
