// The pause menu in the made area: P stops the game and shows the three entries in their made
// frames with the area's texts; P again lets the game go on; QUIT asks the area's question and
// its first answer ends the game back at the title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "demo_area_program.h"
#include "demo_pause.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/record/game_modes.h"
#include "game/state/area_modes.h"

namespace {

using namespace demo_area_test;
using demo_test::at;
using demo_test::Rgb;
namespace dik = input::dik;

constexpr int32_t kStepInput = 2;

class DemoAreaPause : public DemoArea {
 protected:
  // P in the area, and the frames until the entries have faded in and take input.
  void open_pause() {
    press_in_next_frame(dik::kP);
    for (int i = 0; i < 60; ++i) {
      if (game_current_mode() == kModePauseMenu && game_record().step == kStepInput) return;
      frame();
    }
    FAIL() << "the pause menu never took input";
  }
};

// The frame's fill as the entries show it: blue far above red.
bool frame_fill(const Rgb& c) { return c.b > c.r + 25 && c.b > c.g + 15; }
// The text's ink: a light grey.
bool ink(const Rgb& c) { return c.r > 90 && std::abs(c.r - c.b) < 30; }

TEST_F(DemoAreaPause, PShowsTheEntriesInTheirFramesAndPAgainResumes) {
  new_game();
  draw_from_here();
  frames(60);
  open_pause();
  EXPECT_NE(state_word_a() & kSATimersStopped, 0u) << "play time runs on under the pause";
  const Vec4 before = position();
  frames(30);
  EXPECT_EQ(position().x, before.x);
  EXPECT_EQ(position().z, before.z);

  const gpu::Picture shot = shown();
  if (const char* keep = std::getenv("VDR3_KEEP_SHOT"))
    std::filesystem::copy_file(folder_ / "shot.png", keep,
                               std::filesystem::copy_options::overwrite_existing);
  // Each entry's band of rows: its frame's fill, and the text's ink inside it.
  const double sx = shot.width / demo_test::kScreenW, sy = shot.height / demo_test::kScreenH;
  for (int e = 0; e < 3; ++e) {
    const int top = int((175 + 30 * e - 2) * sy), bottom = int((175 + 30 * e + 22) * sy);
    const int left = int(232 * sx), right = int(392 * sx);
    int fill = 0, lit = 0, all = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const Rgb c = at(shot, uint32_t(x), uint32_t(y));
        fill += frame_fill(c);
        lit += ink(c);
        ++all;
      }
    EXPECT_GT(fill, all / 3) << "entry " << e << ": no frame";
    EXPECT_GT(lit, all / 50) << "entry " << e << ": no text";
  }

  press_in_next_frame(dik::kP);
  for (int i = 0; i < 60 && game_current_mode() != 0; ++i) frame();
  EXPECT_EQ(game_current_mode(), 0) << "the pause menu never closed";
  EXPECT_EQ(state_word_a() & kSATimersStopped, 0u);
}

TEST_F(DemoAreaPause, QuitAsksTheAreasQuestionAndYesEndsTheGameAtTheTitle) {
  new_game();
  frames(60);
  open_pause();
  press_in_next_frame(dik::kDown);
  press_in_next_frame(dik::kReturn);
  frames(2);
  ASSERT_TRUE(moji_msg_active()) << "no question window";
  // The window types its text, then waits for the answer: the first line is YES.
  for (int i = 0; i < 120 && moji_msg_active(); ++i) {
    if (i % 20 == 19) press_in_next_frame(dik::kReturn);
    frame();
  }
  ASSERT_FALSE(moji_msg_active());
  for (int i = 0; i < 120 && game_record().state == kGameStateInArea; ++i) frame();
  ASSERT_EQ(game_record().state, kGameStateEnd) << "the game did not end";
  // The first title's record went with that task's frame; the title task points the tables at
  // its new record when it starts again.
  g_TitleChunks.address = nullptr;
  until_title(1, 2, kAcrossTheLogoMovie);
}

}  // namespace
