// New Game on the made folder: the title hands over to the game task, whose area load looks for
// the first area's files; the folder has none yet, which is reported once and the run goes on.
#include <gtest/gtest.h>

#include <string>

#include "demo_program.h"

namespace {

using namespace demo_test;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(DemoTitle, NewGameLeavesTheTitleAndReportsTheMissingAreaFileOnce) {
  open_menu();
  ASSERT_EQ(title()->cursor, 0);
  testing::internal::CaptureStderr();
  press_in_next_frame();  // confirm on New Game
  for (int i = 0; i < 600; ++i) frame();
  const std::string err = testing::internal::GetCapturedStderr();
  // The game task loads the first area, 0x209: its file is missing, reported once, and the
  // frames go on.
  EXPECT_EQ(count(err, "cannot open file Area\\area209.ldt"), 1) << err;
  EXPECT_EQ(count(err, "cannot open file Etc\\title_j.ldt"), 0) << err;
}

}  // namespace
