// New Game on the made folder: the title hands over to the game task, whose area load finds the
// first area's files in the folder and starts the area.
#include <gtest/gtest.h>

#include <string>

#include "demo_program.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"

namespace {

using namespace demo_test;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(DemoTitle, NewGameLeavesTheTitleForTheMadeFirstArea) {
  open_menu();
  ASSERT_EQ(title()->cursor, 0);
  testing::internal::CaptureStderr();
  press_in_next_frame();  // confirm on New Game
  for (int i = 0; i < 600; ++i) frame();
  const std::string err = testing::internal::GetCapturedStderr();
  // The game task loads the first area, 0x209, from the folder and runs its in-area frame.
  EXPECT_EQ(count(err, "Open Area\\area209.ldt"), 1) << err;
  EXPECT_EQ(count(err, "cannot open file Area"), 0) << err;
  EXPECT_EQ(count(err, "cannot open file Etc\\title_j.ldt"), 0) << err;
  EXPECT_EQ(game_record().state, kGameStateInArea);
  EXPECT_EQ(g_AreaState.area, 0x209);
}

}  // namespace
