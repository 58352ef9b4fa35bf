/*
 * Plays the sliding pipe puzzle through its handler, from the opening wait to the result, and
 * checks the board, the moves left, the flags and the sounds. The start helper idles until the
 * handler takes input, move shifts the cursor by one frame of input, and slide_here confirms and
 * waits for the board to settle. The handler's state lives in the global pipe_state() and
 * puzzle_record(), and g_AreaState.area decides whether the challenge sounds are played. Each test
 * or case therefore begins with a fresh start.
 */
#include <gtest/gtest.h>

#include "family_support.h"
#include "game/flow/progress.h"
#include "game/puzzle/pipe_board.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"
#include "game/stage/area_state.h"

namespace {
using family::frame;
using family::Pad;

constexpr uint16_t kFlag = 900;
constexpr uint32_t kSoundSlide = 0x2001505, kSoundDrained = 0x6001505;
constexpr uint32_t kChallengeArea = 0xbb0;

int32_t pipe(PuzzleRecord* r) { return puzzle_pipe_slide(r); }

// Set-up and the opening wait, up to the first frame that takes input.
void start(uint8_t board, uint16_t area = 0) {
  family::fresh(3, board, kFlag);
  // Written on each start, with 0 as the default, so a challenge area does not leak from one case
  // into the next.
  g_AreaState.area = area;
  family::idle_while(pipe, [] { return puzzle_record().sub_step != 1; });
  ASSERT_EQ(puzzle_record().sub_step, 1);
}

void move(uint32_t direction) { frame(pipe, Pad{.cursor = direction}); }

// Confirms at the cursor and lets the slide and the water settle.
void slide_here() {
  frame(pipe, Pad{.buttons = kPuzzleConfirm});
  // The phase is checked too, because the last move can take the puzzle out of phase 1, and the
  // rest is then left to run_idle. A refused slide does not animate, so this ends at once.
  family::idle_while(pipe, [] { return pipe_state().animating && puzzle_record().sub_step == 1; });
}

TEST(PipeSlide, BoardOneIsSolvedByItsTwoMovesAndTheWaterRunsToTheGoal) {
  struct Case {
    uint16_t area;
    int extra_sounds;
  };
  // The same play is run in an ordinary area and in the challenge area; the one difference
  // expected is the extra sound.
  for (const Case& c : {Case{0x101, 0}, Case{kChallengeArea, 1}}) {
    SCOPED_TRACE(c.area);
    start(1, c.area);
    // The hole starts at (0, 2). The tile at (0, 1) slides down into it, which moves the hole to
    // (0, 1), and the tile at (1, 1) then slides left. That tile opens west and north, so it joins
    // the source to the corner above.
    move(kPuzzleDown);  // (0, 1)
    slide_here();
    move(kPuzzleRight);  // (1, 1)
    slide_here();
    EXPECT_EQ(family::run_idle(pipe), 1);
    const PipeState& s = pipe_state();
    EXPECT_EQ(s.moves_left, 0);
    // West edge of row 1, north, east along row 0 and down into row 1's east edge.
    const uint8_t levels[9] = {2, 3, 4, 1, 0, 5, 0, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.level[i], levels[i]) << "cell " << i;
    EXPECT_TRUE(game_flag_test(kFlag));
    EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
    EXPECT_EQ(family::count_of(kSoundSlide), 2);
    EXPECT_EQ(family::count_of(kSoundDrained), 1);
    EXPECT_EQ(family::count_of(kPuzzleSoundChallengeSolved), c.extra_sounds);
  }
}

TEST(PipeSlide, ALastMoveThatConnectsNothingFailsAndClearsTheFlag) {
  struct Case {
    uint16_t area;
    int extra_sounds;
  };
  for (const Case& c : {Case{0x101, 0}, Case{kChallengeArea, 1}}) {
    SCOPED_TRACE(c.area);
    start(1, c.area);
    // Set beforehand so that the failure can be seen to clear it.
    game_flag_set(kFlag);
    move(kPuzzleDown);
    slide_here();  // tile 3 into the hole below
    // The first slide left the tile at (0, 2) and the hole at (0, 1), so the cursor has to follow
    // the tile down before it can be sent back.
    move(kPuzzleDown);
    slide_here();  // and back up: no moves left
    EXPECT_EQ(pipe_state().moves_left, 0);
    EXPECT_EQ(family::run_idle(pipe), -1);
    EXPECT_FALSE(game_flag_test(kFlag));
    EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
    EXPECT_EQ(family::count_of(kPuzzleSoundChallengeFailed), c.extra_sounds);
    EXPECT_EQ(family::count_of(kPuzzleSoundLeave), 1);
  }
}

TEST(PipeSlide, OnlyATileNextToTheHoleSlides) {
  // Board 1's hole is at column 0, row 2.
  struct Case {
    const char* name;
    uint32_t moves[3];
  };
  // The cursor starts at (0, 0). Down and right bring it to (1, 1), which touches the hole's cell
  // just at a corner; down twice puts it on the hole.
  const Case cases[] = {
      {"two cells up in its column", {0, 0, 0}},
      {"two cells along its row", {kPuzzleDown, kPuzzleRight, kPuzzleRight}},
      {"diagonal", {kPuzzleDown, kPuzzleRight, 0}},
      {"the hole itself", {kPuzzleDown, kPuzzleDown, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(1);
    for (uint32_t m : c.moves)
      if (m) move(m);
    // The cursor moves never wrap: moves past the edges leave it in the board.
    const PipeState before = pipe_state();
    frame(pipe, Pad{.buttons = kPuzzleConfirm});
    // The live state is compared with the copy taken before the confirm: a refused slide costs no
    // move, starts no animation and plays no slide sound.
    const PipeState& s = pipe_state();
    EXPECT_EQ(s.moves_left, 2);
    EXPECT_EQ(s.animating, 0);
    EXPECT_EQ(s.hole_col, 0);
    EXPECT_EQ(s.hole_row, 2);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.cells[i], before.cells[i]);
    EXPECT_EQ(family::count_of(kSoundSlide), 0);
  }
}

TEST(PipeSlide, TheCursorStaysOnTheBoard) {
  start(7);  // 4 columns x 3 rows
  // Both directions are held for six frames. The column moves three times and the row twice before
  // they stop at the edge, which gives 3 + 2 = 5 cursor sounds; a step that moves nothing is
  // silent.
  for (int i = 0; i < 6; ++i) move(kPuzzleRight | kPuzzleDown);
  EXPECT_EQ(pipe_state().cursor_col, 3);
  EXPECT_EQ(pipe_state().cursor_row, 2);
  EXPECT_EQ(family::count_of(kPuzzleSoundCursor), 5);
}

TEST(PipeSlide, CancelFadesOutAndFails) {
  start(2);
  game_flag_set(kFlag);
  frame(pipe, Pad{.buttons = kPuzzleCancel});
  // The result arrives after the fade. Unlike a board that is refused at once, a cancelled game
  // counts as a failure and clears the flag.
  EXPECT_EQ(family::run_idle(pipe), -1);
  EXPECT_FALSE(game_flag_test(kFlag));
  EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
}

TEST(PipeSlide, ABoardPastTheTableEndsAsCancelledAtOnce) {
  // kPipeBoardCount is the first number past the table. The handler gives up on its first call and
  // leaves the flag, set here by hand, as it was.
  PuzzleRecord& r = family::fresh(3, kPipeBoardCount, kFlag);
  game_flag_set(kFlag);
  EXPECT_EQ(puzzle_pipe_slide(&r), -1);
  EXPECT_TRUE(game_flag_test(kFlag));
  EXPECT_FALSE(game_flag_test(kPuzzleRunningFlag));
  EXPECT_EQ(puzzle_pipe_board_size(kPipeBoardCount), 0);
  EXPECT_EQ(puzzle_pipe_board_size(15), 2);
}
}  // namespace
