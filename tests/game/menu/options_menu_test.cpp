// The options menu on the started program: the settings' apply through a recorder of its calls
// and of the display shell's size, the defaults by language and caller, the resolution row's
// wraps with and without the largest size, the cursor's row order, its move animation, and
// closing with the changes kept.
#include "game/menu/options_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_recorder.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/menu/options_layout.h"
#include "game/menu/title_link.h"
#include "program_startup.h"

namespace {

// Bits of the game-button words that input() hands to the menu.
constexpr uint32_t kLeft = 0x10, kRight = 0x20, kUp = 0x4, kDown = 0x8, kCancel = 0x2;

// Stands in for the display shell and collects the apply calls as text. SetUp replaces it with a
// fresh one, so each test begins at 800 x 600 with nothing logged.
struct Recorder {
  std::vector<std::string> calls;
  int32_t width = 800, height = 600;
  int changed = 0;
  uint32_t texture_memory = 0;
  bool large = false;
};
// Global because the hooks below are lambdas without captures and can reach the recorder no other
// way.
Recorder g_rec;

void log(const std::string& s) { g_rec.calls.push_back(s); }

const OptionsApplyCalls kRecording = {
    [](uint8_t q) { log("quiet " + std::to_string(q)); },
    [] { log("music mute"); },
    [] { log("music restore"); },
    [](int32_t m) { log("output " + std::to_string(m)); },
    [](uint8_t m) { log("stream " + std::to_string(m)); },
    [](int32_t c) { log("listener " + std::to_string(c)); },
};

// Looks for the exact text, argument included, and ignores order and repeats. A test that applies
// twice has to clear the calls in between.
bool called(const std::string& s) {
  for (const std::string& c : g_rec.calls)
    if (c == s) return true;
  return false;
}

class Options : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    program_link_ = title_link();
    // Only the hooks set below are replaced; the others in the copy stay the program's own.
    TitleLink l = program_link_;
    l.full_screen_size = [](int32_t* w, int32_t* h) {
      *w = g_rec.width;
      *h = g_rec.height;
    };
    // The new size is what full_screen_size reports from then on, so a second apply of the same
    // resolution finds nothing to change.
    l.set_full_screen_size = [](int32_t w, int32_t h) {
      g_rec.width = w;
      g_rec.height = h;
    };
    l.resolution_changed = [] { ++g_rec.changed; };
    l.texture_memory = [] { return g_rec.texture_memory; };
    l.large_textures = [] { return g_rec.large; };
    l.res_request_area5 = [](int32_t) { return 0; };
    title_link_install(l);
    options_apply_calls_set(&kRecording);
    g_rec = Recorder{};
    language_ = g_System.language_code;
    flags_ = state_word_0();
    // The tests work on the global record itself, so a whole copy is kept for TearDown.
    record_ = g_OptionsRecord;
    g_Pad.views[0] = PadInput{};
  }
  void TearDown() override {
    title_link_install(program_link_);
    options_apply_calls_set(nullptr);
    g_System.language_code = language_;
    state_word_0() = flags_;
    g_OptionsRecord = record_;
    g_Pad.views[0] = PadInput{};
    options_pick_layout();
  }
  // A menu on its main page, in the given language, opened from the title or the pause menu.
  OptionsRecord& main_page(uint8_t language, bool from_title) {
    g_System.language_code = language;
    OptionsRecord& r = g_OptionsRecord;
    r = OptionsRecord{};
    options_menu_reset(&r);
    options_menu_open(&r, from_title ? kFromTitle : 0);
    options_pick_layout();
    r.state = 4;
    r.page = kOptPageMain;
    return r;
  }
  // One frame of input with these game-button words.
  static void input(OptionsRecord& r, uint32_t repeat, uint32_t pressed = 0, uint32_t held = 0) {
    PadInput& p = g_Pad.views[0];
    p.game_repeat = repeat;
    p.game_pressed = pressed;
    p.game_held = held;
    options_menu_input(&r);
    p = PadInput{};
  }
  // Input frames until the cursor's move animation has ended (at most 16).
  static void finish_move(OptionsRecord& r) {
    for (int i = 0; i < 16 && r.page != kOptPageMain; ++i) options_menu_input(&r);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(r.page, kOptPageMain);
  }

  TitleLink program_link_;
  uint8_t language_ = 0;
  uint32_t flags_ = 0;
  OptionsRecord record_;
};

TEST_F(Options, ResolutionRowWrapsByWhetherTheLargestSizeIsOffered) {
  // Offered, the row runs over 0 to 6, otherwise over 0 to 5. The last case starts on a 6 that is
  // no longer offered: right must still wrap to 0 and not step on to 7.
  struct Case {
    bool offered;
    uint8_t from;
    uint32_t key;
    uint8_t to;
  } cases[] = {
      {true, 5, kRight, 6},  {true, 0, kLeft, 6},  {true, 6, kRight, 0},
      {false, 5, kRight, 0}, {false, 0, kLeft, 5}, {false, 6, kRight, 0},
  };
  for (const Case& c : cases) {
    OptionsRecord& r = main_page(3, true);
    // The limit is exact: 0x12800000 bytes (296 MiB) is enough, one byte less is not.
    g_rec.texture_memory = c.offered ? 0x12800000 : 0x127fffff;
    g_rec.large = true;
    r.cursor = kOptRowResolution;
    r.settings.resolution_index = c.from;
    input(r, c.key);
    EXPECT_EQ(r.settings.resolution_index, c.to) << c.offered << " " << int(c.from);
  }
  // Memory enough but no large textures: not offered either.
  OptionsRecord& r = main_page(3, true);
  // 512 MiB is well over the limit, so it is the missing large textures that make 5 wrap to 0.
  g_rec.texture_memory = 0x20000000;
  g_rec.large = false;
  r.cursor = kOptRowResolution;
  r.settings.resolution_index = 5;
  input(r, kRight);
  EXPECT_EQ(r.settings.resolution_index, 0);
}

TEST_F(Options, AppliedResolutionFollowsLightModeAndWhatIsOffered) {
  // Light mode forces entry 0 whatever the index. With it off, index 6 falls back to 5 while the
  // largest size is not offered, and other indices are used as they are.
  struct Case {
    uint8_t light_mode;
    uint8_t index;
    bool offered;
    uint32_t entry;  // shown and applied
    int32_t width, height;
  } cases[] = {
      {kLightModeOff, 3, false, 3, 1024, 768}, {kLightModeOff, 6, false, 5, 1280, 1024},
      {kLightModeOff, 6, true, 6, 1600, 1200}, {kLightModeOn, 2, false, 0, 640, 480},
      {kLightModeOn, 6, true, 0, 640, 480},
  };
  for (const Case& c : cases) {
    OptionsRecord& r = main_page(3, true);
    // Puts the size back to 800 x 600. The last two cases both end at 640 x 480, and the second
    // would otherwise pass on the first one's result.
    g_rec = Recorder{};
    g_rec.texture_memory = c.offered ? 0x12800000 : 0;
    g_rec.large = c.offered;
    r.settings.light_mode = c.light_mode;
    r.settings.resolution_index = c.index;
    EXPECT_EQ(options_resolution_in_use(r.settings), c.entry);
    options_apply(&r);
    EXPECT_EQ(g_rec.width, c.width) << int(c.light_mode) << " " << int(c.index);
    EXPECT_EQ(g_rec.height, c.height);
  }
}

TEST_F(Options, ResolutionNamesAreGlyphCodesOfTheLanguagesFont) {
  g_System.language_code = 3;
  const uint8_t* name = options_resolution_name(0);  // "640 x 480" on the ASCII-ordered page
  // Each character is 0xfa and a glyph index, and 0xff ends the name. Digits start at 0x10, so "6"
  // is 0x16, and a space is 0x00. Nine characters make 19 bytes with the end.
  const std::vector<uint8_t> want = {0xfa, 0x16, 0xfa, 0x14, 0xfa, 0x10, 0xfa, 0x00, 0xfa, 0x68,
                                     0xfa, 0x00, 0xfa, 0x14, 0xfa, 0x18, 0xfa, 0x10, 0xff};
  EXPECT_EQ(std::vector<uint8_t>(name, name + want.size()), want);
  g_System.language_code = 10;  // three-byte codes, digits from index 0
  name = options_resolution_name(6);
  EXPECT_EQ(std::vector<uint8_t>(name, name + 6), (std::vector<uint8_t>{0xfa, 0, 1, 0xfa, 0, 6}));
  // "1600 x 1200" has 11 characters of three bytes each, so the end mark is at byte 33.
  EXPECT_EQ(name[11 * 3], 0xff);
  g_System.language_code = 1;
  name = options_row_label(kOptRowLight);
  EXPECT_EQ(name[0], 0xfa);
  EXPECT_EQ(name[6 * 2], 0xff);  // six kana
}

// The resolution patcher rewrites the program's table: the menu offers the size written there.
TEST_F(Options, ResolutionNamesSpellTheProgramsTable) {
  g_System.language_code = 3;
  // Copied because the name is asked for again below with another table. The two calls must return
  // the same address for the range to hold.
  const std::vector<uint8_t> shipped(options_resolution_name(0), options_resolution_name(0) + 19);
  TitleLink l = title_link();
  // Entry 0 gets a size of its own and the rest 1 x 1, so a name or an apply that read another
  // entry would show.
  l.resolution_entry = [](uint32_t i, int32_t* w, int32_t* h) {
    *w = i == 0 ? 1920 : 1;
    *h = i == 0 ? 1080 : 1;
    return true;
  };
  title_link_install(l);
  const uint8_t* name = options_resolution_name(0);  // "1920 x 1080"
  const std::vector<uint8_t> want = {0xfa, 0x11, 0xfa, 0x19, 0xfa, 0x12, 0xfa, 0x10, 0xfa,
                                     0x00, 0xfa, 0x68, 0xfa, 0x00, 0xfa, 0x11, 0xfa, 0x10,
                                     0xfa, 0x18, 0xfa, 0x10, 0xff};
  EXPECT_EQ(std::vector<uint8_t>(name, name + want.size()), want);
  OptionsRecord& r = main_page(3, true);
  r.settings.resolution_index = 0;
  // The apply has to read the same table as the name, or the menu would offer one size and set
  // another.
  options_apply(&r);
  EXPECT_EQ(g_rec.width, 1920);
  EXPECT_EQ(g_rec.height, 1080);
  // This puts back the program's own link, not the fixture's, so the recorder's size hooks are
  // gone from here on. The name must return to its first spelling, which shows that it follows the
  // table now installed.
  title_link_install(program_link_);
  EXPECT_EQ(std::vector<uint8_t>(options_resolution_name(0), options_resolution_name(0) + 19),
            shipped);
}

TEST_F(Options, ChangedByteOnlyWhenTheSizeChanges) {
  OptionsRecord& r = main_page(3, true);
  r.settings.resolution_index = 3;
  // Goes from the recorder's 800 x 600 to 1024 x 768, which counts as one change. The second apply
  // reads 1024 x 768 back and must leave the counter alone.
  options_apply(&r);
  EXPECT_EQ(g_rec.width, 1024);
  EXPECT_EQ(g_rec.height, 768);
  EXPECT_EQ(g_rec.changed, 1);
  g_rec.changed = 0;
  options_apply(&r);
  EXPECT_EQ(g_rec.changed, 0);
}

TEST_F(Options, ApplyTurnsFlagsIntoCallsAndSystemFlags) {
  OptionsRecord& r = main_page(3, true);
  r.saved_system_flags = 0;
  // Cleared first, so that bits found set afterwards can only come from the apply.
  state_word_0() &= ~(0x200000u | 0x800u | 0x10u);
  r.settings.option_flags = kOptSubtitlesOff | kOptVibrationOff | kOptMusicOff |
                            kOptPlayerListener | kOptSwitchA | kOptTransient;
  r.settings.sound_output_mode = 3;
  options_apply(&r);
  EXPECT_TRUE(called("quiet 1"));
  EXPECT_TRUE(called("music mute"));
  EXPECT_TRUE(called("output 3"));
  EXPECT_TRUE(called("stream 0"));
  // 128 marks a menu opened from the title and 1 the player-listener option, so both give 129. The
  // in-game applies below give 0 and 1.
  EXPECT_TRUE(called("listener 129"));
  EXPECT_EQ(r.settings.option_flags & kOptTransient, 0u);
  for (uint32_t bit : {0x200000u, 0x800u, 0x10u}) {
    EXPECT_NE(state_word_0() & bit, 0u) << std::hex << bit;
    // The bits go into the saved word as well as the live one. Closing the menu restores the flag
    // word from the saved copy, and a change made only in the live word would be lost there.
    EXPECT_NE(r.saved_system_flags & bit, 0u) << std::hex << bit;
  }

  // Without this the lines of the first apply could still satisfy the checks below.
  g_rec.calls.clear();
  r.from_title = 0;
  r.settings.option_flags = 0;
  r.settings.sound_output_mode = 1;
  options_apply(&r);
  EXPECT_TRUE(called("quiet 0"));
  EXPECT_TRUE(called("music restore"));
  EXPECT_TRUE(called("stream 1"));
  EXPECT_TRUE(called("listener 0"));
  for (uint32_t bit : {0x200000u, 0x800u, 0x10u}) {
    EXPECT_EQ(state_word_0() & bit, 0u) << std::hex << bit;
    EXPECT_EQ(r.saved_system_flags & bit, 0u) << std::hex << bit;
  }
  r.settings.option_flags = kOptPlayerListener;
  options_apply(&r);
  EXPECT_TRUE(called("listener 1"));
}

// Language 1 is not one of the European ones, so the option stays set in the record but must not
// reach the system flag.
TEST_F(Options, SwitchAIsAppliedOnlyInTheEuropeanLanguages) {
  OptionsRecord& r = main_page(1, true);
  state_word_0() &= ~0x10u;
  r.settings.option_flags = kOptSwitchA;
  options_apply(&r);
  EXPECT_EQ(state_word_0() & 0x10u, 0u);
}

TEST_F(Options, DefaultsClearTheEuropeanSwitchesOnlyFromTheTitle) {
  struct Case {
    uint8_t language;
    bool from_title;
    uint32_t kept;
  } cases[] = {
      {3, true, 0},
      {3, false, kOptSwitchA | kOptSwitchC},
      {1, true, kOptSwitchA | kOptSwitchC},
  };
  for (const Case& c : cases) {
    OptionsRecord& r = main_page(c.language, c.from_title);
    r.settings = OptionSettings{};
    // Holds three groups of bits: the two switches, whose fate depends on the case, the top five
    // bits, which each case clears, and 0x5, which each case keeps.
    r.settings.option_flags = kOptSwitchA | kOptSwitchC | 0xf8000000u | 0x5;
    r.settings.sound_output_mode = 2;
    r.settings.light_mode = 0;
    r.settings.resolution_index = 5;
    // main_page already reset the record, but before the menu was opened and so without its
    // caller. This second reset sees from_title and decides on the switches by it.
    options_menu_reset(&r);
    EXPECT_EQ(r.settings.option_flags, c.kept | 0x5) << int(c.language) << c.from_title;
    EXPECT_EQ(r.settings.sound_output_mode, 0);
    EXPECT_EQ(r.settings.light_mode, kLightModeOff);
    EXPECT_EQ(r.settings.resolution_index, kResolutionDefault);
    EXPECT_EQ(g_System.display_offset[1][0], 1);
    EXPECT_EQ(g_System.display_offset[1][1], 2);
  }
}

TEST_F(Options, CursorVisitsTheLayoutsRowsInOrder) {
  // From the pause menu rows 9 to 11 are left out, and down goes from 5 straight to the left
  // button at 12. In language 1 the left button is row 9.
  struct Case {
    uint8_t language;
    bool from_title;
    std::vector<int8_t> down;  // the rows from 0 to the left button
  } cases[] = {
      {3, true, {0, 1, 2, 3, 4, 5, 9, 10, 11, 12}},
      {3, false, {0, 1, 2, 3, 4, 5, 12}},
      {1, true, {0, 1, 2, 3, 4, 5, 9}},
  };
  for (const Case& c : cases) {
    OptionsRecord& r = main_page(c.language, c.from_title);
    input(r, kUp);
    EXPECT_EQ(r.cursor, 0);
    EXPECT_EQ(r.page, kOptPageMain);  // up from row 0 does nothing
    std::vector<int8_t> rows{r.cursor};
    // Stops at the left button. The cap of 16 rows ends the loop if the cursor never gets there.
    while (rows.size() < 16 && r.cursor != options_left_button()) {
      input(r, kDown);
      // A step leaves the main page for the move animation, which has to run out before the next
      // direction can be taken.
      finish_move(r);
      rows.push_back(r.cursor);
    }
    EXPECT_EQ(rows, c.down) << int(c.language) << c.from_title;
    // Down on a button stays; up from it goes to the last row above the buttons.
    input(r, kDown);
    EXPECT_EQ(r.cursor, options_left_button());
    // The move animation starts even though the cursor stays on the same button.
    EXPECT_EQ(r.page, kOptPageMoveLeft);
    finish_move(r);
    input(r, kUp);
    // The entry before the button in the list: 11 in the first case, 5 in the other two.
    EXPECT_EQ(r.cursor, c.down[c.down.size() - 2]);
  }
}

TEST_F(Options, MoveAnimationFadesTheCursorOutPlacesItAndFadesItIn) {
  OptionsRecord& r = main_page(1, true);
  const OptionsLayout& l = options_current_layout();
  r.cursor = options_left_button();
  // Between the two buttons the direction is taken from the held word, so repeat stays 0.
  input(r, 0, 0, kRight);
  ASSERT_EQ(r.page, kOptPageMoveRight);
  EXPECT_EQ(r.cursor, options_right_button());
  std::vector<uint32_t> alphas;
  for (int i = 0; i < 16 && r.page != kOptPageMain; ++i) {
    options_menu_input(&r);
    // The top byte of the colour is the alpha. It falls from 0x80 by 0x20 a frame to 0 in four
    // frames and climbs back in four more, so the move takes eight frames.
    alphas.push_back(r.cursor_colour >> 24);
  }
  EXPECT_EQ(alphas, (std::vector<uint32_t>{0x60, 0x40, 0x20, 0, 0x20, 0x40, 0x60, 0x80}));
  // On the right button the highlight pieces from 8 up are lit, and the first eight are off.
  for (int i = 0; i < kOptHighlightPieces; ++i) EXPECT_EQ(l.highlight[i].active, i >= 8) << i;
  EXPECT_EQ(l.cursor.x, 271);
  EXPECT_EQ(l.cursor.y, l.label_y[options_right_button()]);
  EXPECT_EQ(l.highlight[8].y, options_bar_y(l, options_right_button()) - 1);
}

TEST_F(Options, HeldDirectionBrightensOnlyThatArrowOfTheCursorRow) {
  OptionsRecord& r = main_page(3, true);
  const OptionsLayout& l = options_current_layout();
  r.cursor = 10;  // arrow pair 7
  // Left goes in twice: as repeat it toggles the row's option, as held it lights the arrow.
  input(r, kLeft, 0, kLeft);
  for (int pair = 0; pair < l.arrow_pairs; ++pair)
    for (int side = 0; side < 2; ++side)
      EXPECT_EQ(l.arrows[pair][side].colour, pair == 7 && side == 0 ? kOptArrowLit : kOptArrowDim)
          << pair << side;
  EXPECT_NE(r.settings.option_flags & kOptSwitchB, 0u);  // and the row toggled
}

TEST_F(Options, MenuAppliesOnlyWhenItClosesAndCancelKeepsTheChanges) {
  OptionsRecord& r = main_page(3, true);
  r.settings.option_flags = kOptMusicOff;
  options_menu_reset(&r);  // as the restore-defaults answer does: music back on
  input(r, kRight);        // row 0: subtitles off
  // Neither the reset nor the toggle may reach the sound calls; both only change the record until
  // the menu closes.
  EXPECT_TRUE(g_rec.calls.empty());
  input(r, 0, kCancel);
  ASSERT_EQ(r.state, 5u);
  int result = 1, frames = 0;
  // options_menu returns 0 once it has closed. The cap of 64 ends the loop if it never does.
  for (; frames < 64 && result != 0; ++frames) result = options_menu(&r);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(frames, 1 + 16 + 1);  // the fade start, 16 frames down, the restore
  EXPECT_TRUE(called("quiet 1"));
  EXPECT_TRUE(called("music restore"));
  EXPECT_NE(r.settings.option_flags & kOptSubtitlesOff, 0u);
  EXPECT_EQ(r.from_title, 0);
}

TEST_F(Options, RunLoadsThePicturesFadesAndRestoresTheFlagWordWithTheAppliedChanges) {
  // Static so that the lambdas, which capture nothing, can reach them. They outlive one run of the
  // test and are therefore cleared before use.
  static std::vector<int32_t> requested;
  static std::vector<uint32_t> fades;
  requested.clear();
  fades.clear();
  TitleLink l = title_link();
  l.res_request_area5 = [](int32_t file) {
    requested.push_back(file);
    return 0;
  };
  l.fade_in = [](uint32_t n) { fades.push_back(n); };
  // Fade-outs carry 0x100, so one list keeps the order of both kinds: a 16-frame fade-out is
  // logged as 0x110.
  l.fade_out = [](uint32_t n) { fades.push_back(0x100 | n); };
  title_link_install(l);
  g_System.language_code = 1;
  OptionsRecord& r = g_OptionsRecord;
  r = OptionsRecord{};
  r.settings.option_flags = kOptVibrationOff;
  // The word starts out opposite to what the open menu wants: bit 0x1 set and 0x40000000 clear.
  // Both the change on opening and the restore on closing can then be seen.
  state_word_0() = (state_word_0() | 0x1) & ~(0x200000u | 0x40000000u | 0x800u);
  const uint32_t before = state_word_0();
  options_menu_open(&r, kFromTitle);
  EXPECT_EQ(options_menu(&r), 1);
  EXPECT_EQ(g_System.screen_hold, 1);
  int frames = 1;
  // Runs the loading and the fade until state 4, where input is taken; 200 frames is the limit.
  for (; frames < 200 && r.state < 4; ++frames) options_menu(&r);
  ASSERT_EQ(r.state, 4u);
  EXPECT_EQ(requested, std::vector<int32_t>{876});
  EXPECT_EQ(fades, (std::vector<uint32_t>{0, 32}));
  EXPECT_EQ(g_System.screen_hold, 0);
  EXPECT_EQ(state_word_0() & 0x40000001u, 0x40000000u);  // a full-screen menu, no floor map
  EXPECT_EQ(r.page, kOptPageMain);
  PadInput& p = g_Pad.views[0];
  p.game_pressed = kCancel;
  options_menu(&r);
  p = PadInput{};
  int result = 1;
  for (int i = 0; i < 64 && result != 0; ++i) result = options_menu(&r);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fades.back(), 0x100u | 16);
  // The word comes back as it was, with 0x1 set and 0x40000000 clear again. The one difference is
  // 0x200000, which the apply added for the vibration option.
  EXPECT_EQ(state_word_0(), before | 0x200000u);
  EXPECT_TRUE(called("listener 128"));
}

TEST_F(Options, RestoreQuestionThatCannotOpenLeavesTheSettingsAndReturnsToTheMainPage) {
  OptionsRecord& r = main_page(1, true);
  // A precondition: if the message could be opened, the question would appear and the failure path
  // would not be tested.
  ASSERT_EQ(moji_msg_open_bank2(53, 0x8000000, 0, 0), 0);  // no such message in the made data
  r.cursor = options_right_button();
  r.settings.option_flags = kOptMusicOff;
  // Confirming the right button only switches to the question's page. The next frame tries to open
  // the message, fails and goes back.
  input(r, 0, 0x1);
  EXPECT_EQ(r.page, kOptPageAskDefaults);
  input(r, 0);
  EXPECT_EQ(r.page, kOptPageMain);
  // A reset would have cleared the music bit, so finding it still set shows that the defaults were
  // not applied.
  EXPECT_EQ(r.settings.option_flags, kOptMusicOff);
  EXPECT_EQ(moji_msg_active(), 0);
}

TEST_F(Options, SavedBytesOutOfRangeTakeTheirDefaultsWithOneReport) {
  // Each report is given once in a process, so an earlier test may already have used it up.
  DbgReportOnceForgetAll();
  test::BoxRecorder boxes;
  OptionsRecord& r = main_page(3, true);
  OptionSettings saved{};
  saved.option_flags = kOptEffectsOff;
  // Each value is one past its range: output modes end at 3, light mode at 1 and resolutions at 6.
  // The flags are good and must be taken over all the same.
  saved.sound_output_mode = 4;
  saved.light_mode = 2;
  saved.resolution_index = 7;
  options_apply_saved(&r, &saved);
  EXPECT_EQ(r.settings.option_flags, kOptEffectsOff);
  EXPECT_EQ(r.settings.sound_output_mode, 0);
  EXPECT_EQ(r.settings.light_mode, kLightModeOff);
  EXPECT_EQ(r.settings.resolution_index, kResolutionDefault);
  EXPECT_EQ(g_rec.width, 800);
  // The same bad bytes again must not add a second report.
  options_apply_saved(&r, &saved);
  EXPECT_EQ(boxes.reports("options", 40), 1u);
  // In range, every field is taken over.
  saved = OptionSettings{};
  saved.sound_output_mode = 3;
  saved.light_mode = 0;
  saved.resolution_index = 6;
  options_apply_saved(&r, &saved);
  EXPECT_EQ(r.settings.sound_output_mode, 3);
  EXPECT_EQ(r.settings.light_mode, 0);
  EXPECT_EQ(r.settings.resolution_index, 6);
}

}  // namespace
