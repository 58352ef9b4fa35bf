// New Game on the made folder: the title hands over to the game task, whose area load finds the
// first area's files in the folder and starts the area. The player's road through EXTRAS and
// NEW GAME finds every file it opens in the folder, so nothing is reported on the way.
#include <gtest/gtest.h>

#include <string>

#include "demo_extras_pieces.h"
#include "demo_program.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"
#include "platform/os/message_box.h"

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

class DemoRoad : public DemoTitle {
 protected:
  void before_start() override { testing::internal::CaptureStderr(); }
  // The boxes of the run so far, as standard error lists them.
  static std::string boxes(const std::string& err) {
    std::string out;
    for (size_t at = err.find("[box: "); at != std::string::npos; at = err.find("[box: ", at + 1))
      out += err.substr(at, err.find('\n', at) - at) + "\n";
    return out;
  }
};

TEST_F(DemoRoad, ExtrasOpensItsMadeData) {
  draw_frames();
  open_menu();
  press_in_next_frame(input::dik::kDown);
  frame();
  press_in_next_frame(input::dik::kDown);
  frame();
  ASSERT_EQ(title()->cursor, 3);
  press_in_next_frame();
  for (int i = 0; i < 400 && !(title()->state == 3 && title()->step == 3); ++i) frame();
  for (int i = 0; i < 120; ++i) frame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(title()->state, 3);
  EXPECT_EQ(title()->step, 3) << "the extras menu runs";
  EXPECT_GE(count(err, "Open Etc\\tokuten_j.ldt"), 1) << err;
  // The choice pictures of the extras data are registered where the screens look for them.
  EXPECT_NE(title()->extras_set, nullptr);
  EXPECT_EQ(count(err, "cannot open file"), 0) << boxes(err);
  EXPECT_EQ(os::message_box_count(), 0) << boxes(err);
  // The menu's header plate is cut from the title set's own extras pieces (its letters' edges
  // are sampled across the half lines, so a few pixels there miss).
  const gpu::Picture shot = shown();
  const std::vector<uint8_t> plate = demo_image::extras_header_rgb();
  std::string first;
  EXPECT_LT(
      mismatch(shot,
               {&plate, demo_image::kExtrasHeaderW, demo_image::kExtrasHeaderH, 3, 156, 13, true},
               1.0, &first),
      0.05)
      << first;
}

TEST_F(DemoRoad, NewGameReachesTheAreaWithNoFileMissing) {
  open_menu();
  press_in_next_frame();
  for (int i = 0;
       i < 1200 && !(game_record().state == kGameStateInArea && g_AreaState.area == 0x209); ++i)
    frame();
  for (int i = 0; i < 600; ++i) frame();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(game_record().state, kGameStateInArea);
  EXPECT_EQ(count(err, "Open Etc\\game00.ldt"), 1) << err;
  EXPECT_EQ(count(err, "cannot open file"), 0) << boxes(err);
  // The area's opening event and its music, and the area's own, are in the folder too: the road
  // into the area gives no report at all.
  EXPECT_EQ(count(err, "[box: "), 0) << boxes(err);
}

}  // namespace
