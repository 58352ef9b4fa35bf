// The extras menu and the extras screen on the started program, with sounds and fades recorded:
// which rows and choices the unlock bits offer, the moves between them, the unseen marks, and
// leaving through the back row or cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "extras_recorder.h"
#include "game/menu/extras_menu_rows.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/title_task.h"
#include "menu_frame_fixture.h"

namespace {

constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kUp = 0x4, kDown = 0x8, kLeft = 0x10,
                   kRight = 0x20;
constexpr uint32_t kMove = 0x7080f;
constexpr uint32_t b(int n) { return 1u << n; }

test::ExtrasCalls& calls() { return test::extras_calls(); }

class ExtrasMenu : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    links_.emplace();
    settings_ = g_Settings;
    save_needed_ = g_TitleSaveNeeded;
    word0_ = state_word_0();
    g_TitleSaveNeeded = 0;
    t_ = TitleRecord{};
  }
  void TearDown() override {
    g_Settings = settings_;
    g_TitleSaveNeeded = save_needed_;
    state_word_0() = word0_;
    g_Pad.views[0] = PadInput{};
    links_.reset();
    MenuFrame::TearDown();
  }
  // The menu opened on a row with these unlock words, past its fade-in.
  void open(uint32_t unlock, uint32_t unseen, int32_t row) {
    g_Settings.unlock = unlock;
    g_Settings.new_unlock = unseen;
    extras_options_load(&t_);
    t_.extras_row = row;
    for (int i = 0; i < 40 && t_.extras_state != 2; ++i) menu();
    ASSERT_EQ(t_.extras_state, 2);
    calls().sounds.clear();
  }
  // One frame with these pad words; the menu's answer.
  int32_t menu(uint32_t pressed = 0, uint32_t repeat = 0) {
    g_Pad.views[0].game_pressed = pressed;
    g_Pad.views[0].game_repeat = repeat;
    const int32_t r = extras_menu(&t_);
    g_Pad.views[0] = PadInput{};
    test::RecordedLinks::frame_passes();
    return r;
  }
  // Frames until the menu answers.
  int32_t close_out() {
    for (int i = 0; i < 40; ++i)
      if (const int32_t r = menu()) return r;
    return 0;
  }
  std::vector<int32_t> rows_walked_down() {
    std::vector<int32_t> out;
    for (int i = 0; i < 4; ++i) {
      menu(0, kDown);
      out.push_back(t_.extras_row);
    }
    return out;
  }

  std::optional<test::RecordedLinks> links_;  // installed once the program has started
  GameSettings settings_;
  uint8_t save_needed_ = 0;
  uint32_t word0_ = 0;
  TitleRecord t_;
};

// A row's bullet sits at x 39, four below the top of its bar: lit on the chosen row, the plain
// one on the others.
TEST_F(ExtrasMenu, ARowsBulletSitsBesideItsBar) {
  fixture::TexSetSpec spec;
  spec.textures.assign(4, {7, 7, 0, 0, 0});
  const fixture::Bytes bytes = fixture::texture_set(spec);
  auto* at = emu::console_static<uint8_t>(uint32_t(bytes.size()));
  std::memcpy(at, bytes.data(), bytes.size());
  TextureRecord* set = vram_register_set(at, 1, 0x1000c, kVramLookUpOnly);
  ASSERT_NE(set, nullptr);
  t_.title_set = set;
  for (bool selected : {true, false}) {
    begin_frame();
    extras_row_bar(&t_, 60, 200, selected);
    std::vector<Sprite> bullets;
    for (const Sprite& s : sprites())
      if (s.w == 17 && s.h == 19) bullets.push_back(s);
    ASSERT_EQ(bullets.size(), 1u) << selected;
    EXPECT_EQ(bullets[0].x, 39);
    EXPECT_EQ(bullets[0].y, 204);
    EXPECT_EQ(bullets[0].v, selected ? 0 : 20);
  }
  vram_unregister_set(set);
}

TEST_F(ExtrasMenu, UpAndDownVisitOnlyTheOfferedRows) {
  struct Case {
    uint32_t unlock;
    std::vector<int32_t> down;
    bool nothing;
  } cases[] = {
      {0, {10, 10, 10, 10}, true},
      {b(31) | b(21), {1, 5, 10, 1}, false},
      {b(28) | b(24), {4, 9, 10, 4}, false},
  };
  for (const Case& c : cases) {
    open(c.unlock, 0, 10);
    EXPECT_EQ(rows_walked_down(), c.down);
    EXPECT_EQ(extras::g_MenuAvailability.nothing_unlocked, c.nothing ? 1 : 0);
    menu(0, kUp);
    EXPECT_EQ(t_.extras_row, c.down[2]);
  }
}

TEST_F(ExtrasMenu, LeftTakesTheNextOfferedChoiceAndRightThePreviousOne) {
  struct Case {
    uint32_t unlock;
    uint32_t key;
    int32_t from, to;
  } cases[] = {
      {b(31) | b(21), kLeft, 1, 1},          // choices 2 and 3 are not offered
      {b(31) | b(21) | b(20), kLeft, 1, 2},  // choice 2 is
      {b(21) | b(19), kLeft, 1, 3},          // over the missing choice 2
      {b(21) | b(19), kRight, 1, 0},        {b(20), kRight, 1, 1},  // choice 0 is not offered
  };
  for (const Case& c : cases) {
    calls() = test::ExtrasCalls{};
    g_Settings.new_game_options[3] = uint8_t(c.from);
    open(c.unlock, 0, 5);
    menu(c.key);
    EXPECT_EQ(t_.opt_difficulty, c.to);
    EXPECT_EQ(std::count(calls().sounds.begin(), calls().sounds.end(), kMove),
              c.to != c.from ? 1 : 0);
  }
}

TEST_F(ExtrasMenu, AValueWhoseChoiceIsNoLongerOfferedFallsBack) {
  g_Settings.new_game_options[0] = 2;  // costume0 stored 2: choice 2 (bit 26)
  g_Settings.new_game_options[3] = 3;  // difficulty 3 (bit 19)
  g_Settings.new_game_options[4] = 1;  // special start 1 (bit 23)
  open(b(27) | b(23) | b(21), 0, 10);
  EXPECT_EQ(t_.opt_costume0, 0);
  EXPECT_EQ(t_.opt_difficulty, 1);
  EXPECT_EQ(t_.opt_special, 1);  // still offered
}

TEST_F(ExtrasMenu, ChoosingAModeClearsItsUnseenMarkAndCancelWinsOverConfirm) {
  struct Case {
    uint32_t keys;
    int32_t result;
    bool mark_cleared;
  } cases[] = {
      {kConfirm, 2, true},
      {kConfirm | kCancel, 1, false},
  };
  for (const Case& c : cases) {
    g_TitleSaveNeeded = 0;
    open(b(31), b(31) | b(30), 1);
    menu(c.keys);
    EXPECT_EQ(close_out(), c.result);
    EXPECT_EQ((g_Settings.new_unlock & b(31)) == 0, c.mark_cleared);
    EXPECT_TRUE(g_Settings.new_unlock & b(30));
    EXPECT_EQ(g_TitleSaveNeeded, c.mark_cleared ? 1 : 0);
    EXPECT_EQ(t_.cancelled, c.result == 1 ? 1 : 0);
  }
}

// The screen from the menu: the options are kept through the back row and not through cancel;
// a cleared mark sends the way back through the profile save.
class ExtrasScreen : public ExtrasMenu {
 protected:
  void screen(uint32_t pressed = 0, uint32_t repeat = 0) {
    g_Pad.views[0].game_pressed = pressed;
    g_Pad.views[0].game_repeat = repeat;
    extras_screen(&t_);
    g_Pad.views[0] = PadInput{};
    test::RecordedLinks::frame_passes();
  }
  void to_menu(uint32_t unlock, uint32_t unseen, int32_t row) {
    open(unlock, unseen, row);
    t_.state = kTitleExtras;
    t_.step = 3;
  }
  // Frames until the screen reaches a step (at most 100).
  bool until_step(uint8_t step) {
    for (int i = 0; i < 100 && t_.step != step; ++i) screen();
    return t_.step == step;
  }
  // Frames until the menu takes input again.
  bool until_menu_input() {
    for (int i = 0; i < 100 && !(t_.step == 3 && t_.extras_state == 2); ++i) screen();
    return t_.step == 3 && t_.extras_state == 2;
  }
};

TEST_F(ExtrasScreen, CancelKeepsTheOptionsAsTheyWereAndTheBackRowKeepsTheChanges) {
  for (const uint32_t leave : {kCancel, kConfirm}) {
    g_Settings.new_game_options[3] = 1;
    to_menu(b(21) | b(20), 0, 5);
    screen(kLeft);
    ASSERT_EQ(t_.opt_difficulty, 2);
    if (leave == kConfirm) screen(0, kDown);  // to the back row
    screen(leave);
    ASSERT_TRUE(until_step(11));
    for (int i = 0; i < 10 && t_.state == kTitleExtras; ++i) screen();
    EXPECT_EQ(t_.state, kTitleMenu);
    EXPECT_EQ(t_.step, 4);
    EXPECT_EQ(g_Settings.new_game_options[3], leave == kCancel ? 1 : 2);
    EXPECT_FALSE(state_word_0() & 0x1000);
  }
}

TEST_F(ExtrasScreen, AClearedMarkSendsTheBackRowThroughTheProfileSave) {
  to_menu(b(31), b(31), 1);
  screen(kConfirm);  // the challenge: its mark cleared
  ASSERT_TRUE(until_step(5));
  EXPECT_EQ(g_TitleSaveNeeded, 1);
  // Back out of the challenge's screen, then the back row.
  for (int i = 0; i < 80 && t_.step == 5; ++i) screen(i > 20 ? kCancel : 0);
  ASSERT_TRUE(until_menu_input());
  screen(0, kDown);
  ASSERT_EQ(t_.extras_row, 10);
  screen(kConfirm);
  ASSERT_TRUE(until_step(9));
  EXPECT_EQ(g_TitleSaveNeeded, 0);
}

}  // namespace

namespace {

// The program's start-up installs the links the extras screens and the warp record use.
class ExtrasStartUp : public test::MenuFrame {};

TEST_F(ExtrasStartUp, TheProgramInstallsTheExtrasAndWarpLinks) {
  EXPECT_NE(extras_link().sound, nullptr);
  EXPECT_NE(extras_link().message_open_bank2, nullptr);
  EXPECT_NE(extras_link().game_flag, nullptr);
  EXPECT_NE(warp_link().player_values, nullptr);
  EXPECT_NE(warp_link().item_get_screen, nullptr);
  EXPECT_NE(warp_link().fade_frames_left, nullptr);
}

}  // namespace
