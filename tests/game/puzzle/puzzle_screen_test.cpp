/*
 * Runs the screen that frames each puzzle, from the fade out through loading and the puzzle's
 * handler back to the world. The fixture replaces the loading services and saves the handler
 * table; tests put in a handler that answers from a prepared list. One call of puzzle_screen is
 * one frame, and puzzle_record().step holds the place: 0 fades out, 1 and 2 prepare and load, 3
 * runs the handler, 4 to 6 lead back. Fades do not advance by themselves here, so a test must
 * finish them before the screen can go on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/flow/state_words.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_handlers.h"
#include "game/puzzle/puzzle_screen.h"
#include "game/record/game_record.h"
#include "game/stage/background.h"
#include "puzzle_test_support.h"

namespace {
constexpr uint32_t kArea5Base = 0x400000;
std::vector<int32_t> g_requests;
std::vector<int32_t> g_results;  // what the test handler answers, one a call
int g_calls = 0;

int32_t test_handler(PuzzleRecord*) {
  // Past the end of the list it answers 0, which means still playing, so the screen stays in step
  // 3.
  int32_t r = g_calls < int(g_results.size()) ? g_results[g_calls] : 0;
  ++g_calls;
  return r;
}

class PuzzleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    puzzle_test_reset_console();
    puzzle_record() = PuzzleRecord{};
    g_BgState = BgState{};
    g_EffectManager = EffectManager{};
    // A mode other than 0, so that the return to the world shows when the screen sets it to 0.
    game_record().mode = 10;
    g_requests.clear();
    g_results.clear();
    g_calls = 0;
    // The first service records the requested file number and the second gives the address where
    // the loaded data is taken to be, so no real file is read.
    puzzle_set_load_services({[](int32_t file) {
                                g_requests.push_back(file);
                                return 0;
                              },
                              [] { return kArea5Base; }});
    for (uint8_t t = 0; t < kPuzzleTypeCount; ++t) saved[t] = g_PuzzleHandlers[t];
  }
  // The handler table is global and outlives the test, so a handler put in by one test would
  // otherwise stay in place for the next.
  void TearDown() override {
    for (uint8_t t = 0; t < kPuzzleTypeCount; ++t) g_PuzzleHandlers[t] = saved[t];
    puzzle_set_load_services({});
  }
  // Frames of the screen, every fade ending at once, until it is back at step 0 (at most n).
  void run_to_end(int n = 50) {
    for (int i = 0; i < n; ++i) {
      puzzle_test_finish_fade();
      ASSERT_EQ(puzzle_screen(), 0);
      if (puzzle_record().step == 0 && puzzle_record().sub_step == 0) return;
    }
    FAIL() << "the screen did not end";
  }
  void open(uint8_t type, uint8_t parameter = 0) {
    puzzle_record().type = type;
    puzzle_record().parameter = parameter;
  }
  PuzzleHandler saved[kPuzzleTypeCount];
};
}  // namespace

TEST_F(PuzzleScreen, StepsFromFadeOutThroughTheHandlerBackToTheWorld) {
  g_PuzzleHandlers[1] = test_handler;
  // Two frames of play, then solved.
  g_results = {0, 0, 1};
  PuzzleRecord& r = puzzle_record();
  open(1);

  puzzle_screen();
  EXPECT_EQ(r.step, 0);
  EXPECT_EQ(r.sub_step, 1);
  EXPECT_EQ(screen_fade()->duration, 1u);
  EXPECT_EQ(screen_fade()->direction, kFadeDirOut);
  // Without the fade being finished, a further frame must not change the step, since the world
  // would still be visible while it is paused.
  puzzle_screen();  // the fade still covers
  EXPECT_EQ(r.step, 0);

  puzzle_test_finish_fade();
  puzzle_screen();
  EXPECT_EQ(r.step, 1);
  EXPECT_EQ(state_word_a() & 0x2000006u, 0x2000006u);
  // The pause is requested under its own source and also shows in the combined word, so both are
  // checked.
  EXPECT_EQ(pause_source(kPauseM) & kPauseWorldUpdate, kPauseWorldUpdate);
  EXPECT_EQ(state_word_b() & kPauseWorldUpdate, kPauseWorldUpdate);
  EXPECT_TRUE(state_word_0() & kS0SubScreenUp);

  puzzle_screen();  // no prefetch open
  EXPECT_EQ(r.step, 2);
  puzzle_screen();
  EXPECT_EQ(r.step, 3);
  // File 721 belongs to type 1. It is requested in step 2, in the same frame that sets the
  // background and starts the fade in.
  EXPECT_EQ(g_requests, std::vector<int32_t>{721});
  EXPECT_EQ(g_BgState.work, kArea5Base);
  EXPECT_TRUE(state_word_a() & 0x80000000u);
  EXPECT_EQ(g_EffectManager.hidden_categories, 0x0fbf6e01u);
  EXPECT_EQ(pause_source(kPauseM) & 0xef0u, 0xef0u);
  EXPECT_EQ(screen_fade()->direction, kFadeDirIn);
  EXPECT_EQ(screen_fade()->duration, 20u);

  // The two zero answers keep the screen in step 3, and the third call moves it on.
  puzzle_screen();
  puzzle_screen();
  EXPECT_EQ(r.step, 3);
  puzzle_screen();
  EXPECT_EQ(g_calls, 3);
  EXPECT_EQ(r.step, 4);
  puzzle_screen();  // the fade in still runs
  EXPECT_EQ(r.step, 4);
  puzzle_test_finish_fade();
  puzzle_screen();
  // Type 1 goes from step 4 straight to 6; step 5 is the way back for a solved puzzle of type 2,
  // tested below.
  EXPECT_EQ(r.step, 6);

  puzzle_screen();
  // Step 6 must undo what the set-up did: pauses, hidden effects, background and state bits.
  // Anything left over would carry on into the world.
  EXPECT_EQ(r.step, 0);
  EXPECT_EQ(game_record().mode, 0);
  EXPECT_EQ(state_word_a() & (0x2000006u | 0x80000000u), 0u);
  EXPECT_FALSE(state_word_0() & kS0SubScreenUp);
  EXPECT_EQ(pause_source(kPauseM), 0u);
  EXPECT_EQ(g_EffectManager.hidden_categories, 0u);
  EXPECT_FALSE(g_BgState.shown & kBgShown);
  EXPECT_EQ(screen_fade()->direction, kFadeDirIn);
  EXPECT_EQ(game_record().state, 0);  // a plain puzzle does not end the game
}

TEST_F(PuzzleScreen, OneFramePauseFollowsOnlyTheScreensThatAskForIt) {
  struct Case {
    uint8_t type;
    bool pause;
  } cases[] = {{1, true},  {2, true},  {4, false}, {5, false}, {6, true},
               {7, false}, {8, false}, {9, false}, {10, true}, {11, true}};
  for (const Case& c : cases) {
    // The fixture is set up again by hand for each case, as the screen leaves its marks in global
    // state. TearDown at the end of the pass restores the handlers first, so the next SetUp saves
    // the real ones and not the test handler.
    SetUp();
    g_PuzzleHandlers[c.type] = test_handler;
    // Any answer but 0 ends the puzzle, and -1 ends it unsolved.
    g_results = {-1};
    open(c.type);
    run_to_end();
    EXPECT_EQ(pause_source(kPauseE) == kPauseOneFrame, c.pause) << int(c.type);
    EXPECT_EQ((state_word_a() & kSAOneFramePause) != 0, c.pause) << int(c.type);
    TearDown();
  }
}

TEST_F(PuzzleScreen, ChallengeTypesLoadNothingFadeSlowlyAndEndTheGame) {
  for (uint8_t type : {uint8_t(10), uint8_t(11)}) {
    SetUp();
    // The game starts out in an area, so the end state below must have been set by the screen.
    game_record().state = kGameStateInArea;
    open(type);
    puzzle_screen();
    EXPECT_EQ(screen_fade()->duration, 60u);
    puzzle_test_finish_fade();
    puzzle_screen();
    puzzle_screen();
    puzzle_screen();  // set-up: no load, no fade in
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(g_BgState.work, 0u);
    // The direction is still that of the first fade, which shows that no fade in was started.
    EXPECT_EQ(screen_fade()->direction, kFadeDirOut);
    run_to_end();
    EXPECT_EQ(game_record().state, kGameStateEnd) << int(type);
    EXPECT_EQ(game_record().step, 0);
    TearDown();
  }
}

TEST_F(PuzzleScreen, SolvedNumberSwapReturnsThroughTheQuietStep) {
  g_PuzzleHandlers[2] = test_handler;
  g_results = {1};
  open(2);
  // Stops on reaching step 3, before the handler has been called; the next frame makes the one
  // call that reports the solution.
  for (int i = 0; i < 10 && puzzle_record().step != 3; ++i) {
    puzzle_test_finish_fade();
    puzzle_screen();
  }
  puzzle_screen();
  EXPECT_EQ(puzzle_record().step, 5);
}

TEST_F(PuzzleScreen, TypeWithoutAHandlerIsLeftInsteadOfHoldingTheScreen) {
  for (uint8_t type : {uint8_t(0), uint8_t(12), uint8_t(255)}) {
    SetUp();
    open(type);
    // A screen that waited for a missing handler would use up its frames and fail here.
    run_to_end();
    EXPECT_EQ(game_record().mode, 0) << int(type);
    EXPECT_TRUE(g_requests.empty()) << int(type);
    TearDown();
  }
}

TEST_F(PuzzleScreen, PipeBoardSizeChoosesTheTypeAndItsFile) {
  // Boards 7 and 15 are larger ones once the pipe boards are built.
  const bool boards_built = puzzle_pipe_board_size(15) != 0;
  struct Case {
    uint8_t board, type;
    int32_t file;
  } cases[] = {{1, 3, 603}, {7, 4, 724}, {15, 5, 639}};
  for (const Case& c : cases) {
    // Board 1 is tested in any case. The larger ones are skipped while the size lookup answers 0
    // for board 15, which is also its answer for a board it does not have.
    if (c.board != 1 && !boards_built) continue;
    SetUp();
    // The puzzle is opened as type 3 each time and the screen changes the type by the board's
    // size, so the three possible types all need the test handler.
    for (uint8_t t = 3; t <= 5; ++t) g_PuzzleHandlers[t] = test_handler;
    open(3, c.board);
    for (int i = 0; i < 10 && puzzle_record().step != 3; ++i) {
      puzzle_test_finish_fade();
      puzzle_screen();
    }
    EXPECT_EQ(puzzle_record().type, c.type) << int(c.board);
    EXPECT_EQ(g_requests, std::vector<int32_t>{c.file}) << int(c.board);
    TearDown();
  }
}
