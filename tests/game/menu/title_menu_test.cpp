// The title menu called frame by frame on the started program: the start prompt's idle time-out,
// the cursor around the load entry, the quit and load entries, and the sprites it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "game/menu/menu_frame_fixture.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_screen.h"
#include "game/menu/title_link.h"
#include "game/menu/title_task.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "title_recorder.h"

namespace {

constexpr uint32_t kStart = 0x8, kDown = 0x8, kUp = 0x4;

test::TitleCalls& g_rec = test::title_calls();

class TitleMenu : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    program_link_ = title_link();
    title_link_install(test::recording_title_link(program_link_));
    g_rec = test::TitleCalls{};
    saved_game_ = g_SaveLoad.saved_game;
    language_ = g_System.language_code;
    top_ = g_System.resident_top;
    t_ = TitleRecord{};
    t_.state = kTitleMenu;
    t_.last_entry = 4;
  }
  void TearDown() override {
    title_link_install(program_link_);
    g_SaveLoad.saved_game = saved_game_;
    g_System.language_code = language_;
    g_Pad.views[0] = PadInput{};
    sys_set_resident_top(top_);
    MenuFrame::TearDown();
  }
  // One frame of the menu with these pad words.
  void menu(uint32_t raw = 0, uint32_t pressed = 0) {
    g_Pad.views[0].buttons = raw;
    g_Pad.views[0].game_pressed = pressed;
    title_menu(&t_);
    g_Pad.views[0] = PadInput{};
    if (g_rec.fade_left > 0) --g_rec.fade_left;
  }
  // From the start prompt with START to the menu taking input.
  void open_menu() {
    t_.step = 2;
    menu(kStart);
    for (int i = 0; i < 16 && t_.step != 5; ++i) menu();
    ASSERT_EQ(t_.step, 5);
  }

  // The title pictures' set (two textures) in VRAM area 1, as the title file would bring it.
  static const TextureRecord* register_title_set() {
    fixture::TexSetSpec spec;
    spec.textures = {{7, 7, 0, 0, 0}, {7, 7, 0, 0, 0}};
    const fixture::Bytes set = fixture::texture_set(spec);
    auto* at = emu::console_static<uint8_t>(uint32_t(set.size()));
    std::memcpy(at, set.data(), set.size());
    return vram_register_set(at, 1, 0x1000c, kVramLookUpOnly);
  }
  static void unregister_title_set() {
    if (TextureRecord* set = vram_find_texture(1, 0x1000c)) vram_unregister_set(set);
  }

  TitleLink program_link_;
  uint8_t saved_game_ = 0, language_ = 0;
  uint32_t top_ = 0;
  TitleRecord t_;
};

TEST_F(TitleMenu, IdleTimeOutStartsTheDemoAtTheFirstTransparentPromptAfter2340Frames) {
  // The prompt starts fading out, so that frame 2341 falls where it is shown.
  t_.step = 2;
  t_.blink_phase = 2;
  t_.start_alpha = 128;
  int frame = 0;
  bool transparent_before = false;
  std::vector<int16_t> alpha_after;
  while (t_.step == 2 && frame < 4000) {
    menu();
    ++frame;
    if (t_.step != 2) break;
    if (frame <= 2340 && t_.start_alpha == 0) transparent_before = true;
    if (frame > 2340) alpha_after.push_back(t_.start_alpha);
  }
  ASSERT_EQ(t_.step, 8);
  EXPECT_TRUE(transparent_before);  // the prompt was clear before, too early to count
  EXPECT_GT(frame, 2341);
  EXPECT_EQ(t_.start_alpha, 0);
  for (int16_t a : alpha_after) EXPECT_NE(a, 0);  // no earlier clear frame was passed over
  // The fade to black, then the demo movie and the prompt afresh.
  for (int i = 0; i < 30 && t_.state == kTitleMenu; ++i) menu();
  ASSERT_EQ(t_.state, kTitleDemo);
  title_pass(&t_);
  EXPECT_EQ(g_rec.movies, std::vector<int32_t>{0});
  EXPECT_EQ(t_.state, kTitleMenu);
  EXPECT_EQ(t_.step, 0);
}

TEST_F(TitleMenu, StartAndTheCursorSkipTheLoadEntryWithoutASavedGame) {
  struct Case {
    bool saved;
    int8_t after_start;
    uint32_t key;
    int8_t from, to;
  } cases[] = {
      {false, 0, kDown, 0, 2}, {false, 0, kUp, 2, 0},  {false, 0, kUp, 0, 4},
      {false, 0, kDown, 4, 0}, {true, 1, kDown, 0, 1}, {true, 1, kUp, 2, 1},
  };
  for (const Case& c : cases) {
    t_ = TitleRecord{};
    t_.state = kTitleMenu;
    t_.last_entry = 4;
    g_SaveLoad.saved_game = c.saved;
    open_menu();
    EXPECT_EQ(t_.cursor, c.after_start) << c.saved;
    t_.cursor = c.from;
    menu(0, c.key);
    EXPECT_EQ(t_.cursor, c.to) << c.saved << " " << int(c.from);
    EXPECT_EQ(t_.bar_level, 128);
  }
}

TEST_F(TitleMenu, QuitEntryRequestsTheExitEveryFrame) {
  t_.cursor = 4;
  t_.step = 7;
  for (int i = 0; i < 3; ++i) menu();
  EXPECT_EQ(g_rec.exits, 3);
  EXPECT_EQ(t_.step, 7);
}

TEST_F(TitleMenu, BackingOutOfTheLoadScreenShowsTheMenuWithTheMusicRestarted) {
  t_.cursor = 1;
  t_.step = 7;
  t_.resident_top = g_System.resident_top + 0x1000;
  // The load screen runs until cancel leaves it (its fades and loader done at once, every
  // question answered "no"); the title then shows its menu again.
  const SvldLink kept = svld_link();
  SvldLink quick = kept;
  quick.fade_frames_left = [] { return 0u; };
  quick.loader_busy = [] { return 0; };
  quick.message_open = [](int32_t, int32_t) {};
  quick.message_close = [] {};
  quick.message_choice = [] { return int32_t(2); };
  svld_link_install(quick);
  for (int frame = 0; frame < 900 && t_.step == 7; ++frame) menu(0, frame % 2 ? kGameCancel : 0);
  svld_link_install(kept);
  EXPECT_EQ(t_.step, 4);
  EXPECT_EQ(t_.state, kTitleMenu);
  EXPECT_EQ(g_System.resident_top, t_.resident_top);
  EXPECT_EQ(t_.entries_alpha, 128);
  EXPECT_EQ(g_rec.fade_left, 18u - 1);
  const BgmChannel& music = sound_manager().channels[bgm_current_channel()];
  EXPECT_EQ(music.file, 994);
  EXPECT_EQ((music.flags >> 8) & 0xf, 1u);  // the start command
}

TEST_F(TitleMenu, DrawsTheCursorBarAndTheBandWhereTheLanguageWantsThem) {
  const TextureRecord* set = register_title_set();
  ASSERT_NE(set, nullptr);
  struct Case {
    uint8_t language;
    int8_t cursor;
    int32_t band_y;
  } cases[] = {{1, 0, 284}, {3, 2, 300}, {9, 4, 300}};
  for (const Case& c : cases) {
    begin_frame();
    g_System.language_code = c.language;
    t_.title_set = const_cast<TextureRecord*>(set);
    t_.step = 5;
    t_.cursor = c.cursor;
    t_.entries_alpha = t_.band_alpha = t_.bar_level = 128;
    g_rec.fade_left = 1;  // no input this frame
    title_menu(&t_);
    bool bar = false, band = false;
    for (const Sprite& s : sprites()) {
      if (s.w == 192 && s.h == 32) {
        bar = true;
        EXPECT_EQ(s.x, 158);
        EXPECT_EQ(s.y, 295 + 24 * c.cursor);
      }
      if (s.w == 512 && s.h == 174) {
        band = true;
        EXPECT_EQ(s.y, c.band_y) << int(c.language);
      }
    }
    EXPECT_TRUE(bar);
    EXPECT_TRUE(band);
  }
  unregister_title_set();
}

TEST_F(TitleMenu, DrawsNothingWhileItsOptionsMenuRuns) {
  const TextureRecord* set = register_title_set();
  ASSERT_NE(set, nullptr);
  for (uint8_t step : {9, 10}) {
    begin_frame();
    t_.title_set = const_cast<TextureRecord*>(set);
    t_.step = step;
    t_.timer = 0;
    t_.entries_alpha = t_.band_alpha = t_.bar_level = 128;
    title_menu(&t_);
    // Step 10 shows the title again under its fade-in; the background is always among them.
    bool background = false;
    for (const Sprite& s : sprites()) background |= s.w == 512 && s.h == 448;
    EXPECT_EQ(background, step == 10) << int(step);
  }
  unregister_title_set();
}

TEST_F(TitleMenu, BarPulsesBetween32And128OnlyWhileNoFadeRuns) {
  const TextureRecord* set = register_title_set();
  t_.title_set = const_cast<TextureRecord*>(set);
  t_.step = 5;
  t_.entries_alpha = 128;
  t_.bar_level = 128;
  g_rec.fade_left = 5;
  title_menu(&t_);
  EXPECT_EQ(t_.bar_level, 128);
  g_rec.fade_left = 0;
  int16_t low = 128, high = 0;
  for (int i = 0; i < 200; ++i) {
    begin_frame();
    title_menu(&t_);
    low = std::min(low, t_.bar_level);
    high = std::max(high, t_.bar_level);
  }
  EXPECT_EQ(low, 32);
  EXPECT_EQ(high, 128);
  unregister_title_set();
}

}  // namespace
