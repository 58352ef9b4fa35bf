// The in-area modes on the real game record and state words: the mode switch's refusal, the
// area change, the pause menu, the game over's branches, the save point's answers, the
// character switch and companion sequence's pause bits, and the menu buttons' conditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/heap.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/area_control/area_script_tables.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/area_modes.h"
#include "menu_doubles.h"

namespace {

// Puts the globals the modes work on back to a known state and runs them frame by frame. Tests
// with a table call SetUp() again for each case, so any further global that a mode changes has to
// be reset here too, or one case would leak into the next.
class Modes : public testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    g_Settings = GameSettings{};
    g_SaveLoad = SaveLoadRecord{};
    g_Pad = PadSystem{};
    ASSERT_TRUE(sys_static_blocks_init());
    progress_init();
    game_record_init();
    fade_init();
    menus::reset();
    game_over_work() = GameOverWork{};
    GameRecord& r = game_record();
    r.state = kGameStateInArea;
    g_System.language_code = 1;
  }

  // One in-area frame of the modes; the fade counts as the system frame would count it.
  int32_t frame() {
    const int32_t took = game_area_modes();
    fade_draw();
    // A press set by a test lasts for a single frame. Without this, frames(n) would feed the same
    // button in again and move a cursor or confirm an entry n times.
    g_Pad.views[0].game_pressed = g_Pad.views[0].game_repeat = 0;
    return took;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
};

TEST_F(Modes, ARequestWhileAModeIsSetIsRefusedAndChangesNothing) {
  // A pause from another source, put in first to show that the mode switch touches only its own
  // source: 0x8 must be in the combined word both while the mode runs and after it ends.
  pause_source_set(kPauseE, 0x8);
  ASSERT_EQ(game_request_mode(kModePauseMenu), 1);
  GameRecord& r = game_record();
  EXPECT_EQ(pause_source(kPauseM), kPauseWorldUpdate);
  EXPECT_EQ(state_word_b(), kPauseWorldUpdate | 0x8);
  // Non-zero marks in the fields that an accepted request clears. The refused request must leave
  // them all as they are, and the accepted one further down must bring step, mode_step and
  // mode_byte2 back to 0.
  r.step = 2;
  r.sub_step = 1;
  r.mode_step = 5;
  r.mode_byte2 = 7;
  EXPECT_EQ(game_request_mode(kModeInGameMenu), 0);
  EXPECT_EQ(r.mode, kModePauseMenu);
  EXPECT_EQ(r.step, 2);
  EXPECT_EQ(r.sub_step, 1);
  EXPECT_EQ(r.mode_step, 5);
  EXPECT_EQ(r.mode_byte2, 7);
  game_end_mode();
  EXPECT_EQ(game_current_mode(), 0);
  EXPECT_EQ(pause_source(kPauseM), 0u);
  EXPECT_EQ(state_word_b(), 0x8u);  // the other sources stay in the word
  EXPECT_EQ(game_request_mode(kModeInGameMenu), 1);
  EXPECT_EQ(r.step, 0);
  EXPECT_EQ(r.mode_step, 0);
  EXPECT_EQ(r.mode_byte2, 0);
}

// With the cut flag the area changes on the very first frame and no screen hold is left. In the
// other cases the first frame only raises the hold and the full-stop pause, with the record still
// in the area, and the second frame commits the change.
TEST_F(Modes, LeavingTheAreaHoldsSixteenFramesUnlessCut) {
  struct Case {
    uint32_t flags;
    int frames_to_commit;
    uint8_t hold_after_first;
  } cases[] = {{kFlagCutToBlack, 1, 0}, {0, 2, 1}, {kFlagFadeWhite, 2, 1}};
  for (const Case& c : cases) {
    SetUp();
    GameRecord& r = game_record();
    r.flag_word = c.flags;
    g_AreaState.area = 0x209;
    g_AreaState.next_area = 0x208;
    g_AreaState.next_door = 3;
    ASSERT_EQ(game_request_mode(kModeLeaveArea), 1);
    const int32_t took = frame();
    EXPECT_EQ(g_System.screen_hold, c.hold_after_first) << c.flags;
    if (c.frames_to_commit == 2) {
      EXPECT_EQ(took, 0);
      EXPECT_EQ(r.state, kGameStateInArea);
      EXPECT_EQ(pause_source(kPauseM), kPauseFullStop);
      EXPECT_EQ(g_System.frame_countdown, 55);
      EXPECT_EQ(frame(), 1);
    } else {
      EXPECT_EQ(took, 1);
    }
    EXPECT_EQ(r.state, kGameStateAreaExit) << c.flags;
    EXPECT_EQ(g_AreaState.area, 0x208);
    EXPECT_EQ(g_AreaState.door, 3);
    EXPECT_EQ(game_current_mode(), 0);
    // The cut flag serves one area change: it must be gone once the change is made, or the next
    // one would cut as well.
    EXPECT_EQ(r.flag_word & kFlagCutToBlack, 0u);
  }
}

// Opens the pause menu and runs it until its entries have faded in.
void open_pause_menu(Modes* t, int* frames_taken) {
  ASSERT_EQ(game_request_mode(kModePauseMenu), 1);
  int n = 0;
  // The limit of 40 makes a menu that never reaches step 2 fail the caller's checks instead of
  // hanging the run.
  while (game_record().step != 2 && n < 40) {
    // The same two calls as frame(), which is protected and cannot be reached from a free
    // function. The pad is not cleared here, so buttons are set after the menu has opened.
    game_area_modes();
    fade_draw();
    ++n;
  }
  *frames_taken = n;
  (void)t;
}

TEST_F(Modes, PauseMenuFadesInItsEntriesOneAfterAnother) {
  int n = 0;
  open_pause_menu(this, &n);
  const GameRecord& r = game_record();
  // 128 / 16 frames for the first entry; each next one starts a frame after the one above.
  EXPECT_EQ(n, 10);
  // The third entry is the last to finish. It starts two frames after the first, which takes 8,
  // and so the menu is ready after 10.
  EXPECT_EQ(r.pause_menu[kPmAlpha + 2], 128);
  EXPECT_TRUE(state_word_a() & kSATimersStopped);
}

// The cursor is the sub-step, running over entries 0 to 2. Down from 2 goes to 0 and up from 0
// goes to 2; the other two rows are plain moves.
TEST_F(Modes, PauseMenuCursorWraps) {
  struct Case {
    int16_t from;
    uint32_t button;
    int16_t to;
  } cases[] = {{2, kGameDown, 0}, {0, kGameUp, 2}, {0, kGameDown, 1}, {1, kGameUp, 0}};
  for (const Case& c : cases) {
    SetUp();
    int n = 0;
    open_pause_menu(this, &n);
    GameRecord& r = game_record();
    r.sub_step = c.from;
    // The cursor listens to the repeating buttons, while confirm and cancel are given as fresh
    // presses in the tests below.
    g_Pad.views[0].game_repeat = c.button;
    frame();
    EXPECT_EQ(r.sub_step, c.to) << c.from << " " << c.button;
    EXPECT_EQ(r.pause_menu[kPmBrightness + c.to], 128 + r.pause_menu[kPmBounce]);
  }
}

// Entry 2 is the options menu. While bit 0x2000 of state word 0 is set, confirming it leaves the
// menu in step 2 and starts no fade. Otherwise the menu fades out for 20 frames and hands over to
// the options mode.
TEST_F(Modes, PauseMenuOptionsAreRefusedWhileLocked) {
  for (const bool locked : {true, false}) {
    SetUp();
    int n = 0;
    open_pause_menu(this, &n);
    if (locked) state_word_0() |= 0x2000;
    GameRecord& r = game_record();
    r.sub_step = 2;
    g_Pad.views[0].game_pressed = kGameConfirm;
    frame();
    if (locked) {
      EXPECT_EQ(r.step, 2);
      // A refused choice must not even begin the fade, or the screen would go dark with the menu
      // still waiting.
      EXPECT_EQ(fade_frames_left(), 0u);
      continue;
    }
    EXPECT_EQ(r.step, 4);
    frames(20);
    EXPECT_EQ(game_current_mode(), kModeOptions);
    // The options menu answers done: back on the third entry, fading in, all entries shown.
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(game_current_mode(), kModePauseMenu);
    EXPECT_EQ(r.step, 5);
    EXPECT_EQ(r.sub_step, 2);
    EXPECT_EQ(r.pause_menu[kPmAlpha + 0], 128);
    EXPECT_EQ(fade_frames_left(), 19u);  // 20 frames, one of them drawn
  }
}

TEST_F(Modes, PauseMenuResumesAndFadesOutBeforeEnding) {
  int n = 0;
  open_pause_menu(this, &n);
  g_Pad.views[0].game_pressed = kGameCancel;
  frame();
  EXPECT_EQ(game_record().step, 3);
  // -1 marks that no entry was chosen, so the fade-out ends in a plain return to the game.
  EXPECT_EQ(game_record().pause_menu[kPmChosen], -1);
  int guard = 0;
  while (game_current_mode() != 0 && guard++ < 40) frame();
  // The mode is tested before guard is raised, so guard is exactly the number of frames run.
  // Fading out takes 10, as fading in does.
  EXPECT_EQ(guard, 10);
  EXPECT_FALSE(state_word_a() & kSATimersStopped);
  EXPECT_EQ(pause_source(kPauseM), 0u);
}

TEST_F(Modes, PauseMenuQuitAskedAndAnsweredYesEndsTheGame) {
  int n = 0;
  open_pause_menu(this, &n);
  GameRecord& r = game_record();
  // Entry 1 is the quit entry, which asks before it acts.
  r.sub_step = 1;
  // The window stays open for three asks and then closes with choice 1, which is yes. That is why
  // four more frames are run before step 7 is expected.
  menus::window_answers(3, 1);
  g_Pad.views[0].game_pressed = kGameConfirm;
  frame();
  EXPECT_EQ(fixture::message_window_opened(2), std::vector<int32_t>{0x1f});
  frames(4);
  EXPECT_EQ(r.step, 7);
  frames(48);
  EXPECT_TRUE(r.flag_word & kFlagEndOfGame);
}

// The game over from the last frame of its picture to the end of game.
struct GameOverCase {
  const char* name;
  uint8_t difficulty;
  bool saved, extra;
  uint32_t play_mode, unlock;
  // Start value of the stored count of quick game overs. Reaching two is what brings up the offer
  // of the lowest difficulty.
  uint8_t count_before;
  // Play time since the start or last load, that is play_time minus play_time_at_start. A game
  // over after 100 counts as quick; one after 18000 leaves the count alone.
  uint32_t elapsed;
  uint8_t saved_difficulty;
  // Given to whichever windows open in the case, so its meaning depends on the message: 2 declines
  // at 0x32 but takes the second line at 0x33.
  int32_t answer;
  // Message numbers in the order they must open; an empty list means the game over ends without
  // asking anything.
  std::vector<int32_t> messages;
  uint32_t flags;
  uint8_t count_after;
};

// The offer message 0x31 comes when a quick game over raises the count to two and the lowest
// difficulty was not offered before. With a save, 0x33 follows it in place of 0x32. Its second
// line continues with the bonus flag, its first without. Lacking a save, no continue question
// follows. The count stays put in extra mode and for a game already on difficulty 0.
TEST_F(Modes, GameOverBranches) {
  const GameOverCase cases[] = {
      {"no save: the title", 1, false, false, 0, 0, 0, 100, 0, 1, {}, 0, 1},
      {"save: asked to continue", 1, true, false, 0, 0, 0, 100, 0, 1, {0x32}, kFlagContinue, 1},
      {"save, declined", 1, true, false, 0, 0, 0, 100, 0, 2, {0x32}, 0, 1},
      {"second quick game over: the lowest difficulty offered",
       1,
       true,
       false,
       0,
       0,
       1,
       100,
       0,
       2,
       {0x31, 0x33},
       kFlagContinue | kFlagContinueBonus,
       2},
      {"second quick game over, first line",
       1,
       true,
       false,
       0,
       0,
       1,
       100,
       0,
       1,
       {0x31, 0x33},
       kFlagContinue,
       2},
      {"slow game over is not counted",
       1,
       true,
       false,
       0,
       0,
       1,
       18000,
       0,
       1,
       {0x32},
       kFlagContinue,
       1},
      {"lowest already offered, quick",
       1,
       true,
       false,
       0,
       0x200000,
       1,
       100,
       0,
       2,
       {0x33},
       kFlagContinue | kFlagContinueBonus,
       2},
      {"lowest already offered, no save", 1, false, false, 0, 0x200000, 1, 100, 0, 1, {}, 0, 2},
      {"second quick game over without a save", 1, false, false, 0, 0, 1, 100, 0, 1, {0x31}, 0, 2},
      {"lowest difficulty on a normal save", 0, true, false, 0, 0, 0, 100, 1, 3, {0x33}, 0, 0},
      {"extra mode, play mode 3", 1, true, true, 3, 0, 0, 100, 0, 1, {0x32}, kFlagContinue, 0},
      {"extra mode, other play mode", 1, true, true, 0, 0, 0, 100, 0, 1, {}, 0, 0},
  };
  for (const GameOverCase& c : cases) {
    SetUp();
    GameRecord& r = game_record();
    r.difficulty = c.difficulty;
    r.play_mode = c.play_mode;
    r.play_time_at_start = 1000;
    r.play_time = 1000 + c.elapsed;
    if (c.saved) state_word_0() |= kS0SaveLoaded;
    if (c.extra) state_word_0() |= kS0ExtraMode;
    g_Settings.unlock = c.unlock;
    g_Settings.game_over_count = c.count_before;
    g_SaveLoad.loaded.difficulty = c.saved_difficulty;
    // Must come after SetUp(), whose menus::reset() would wipe the scripted answer.
    menus::window_answers(2, c.answer);
    ASSERT_EQ(game_request_mode(kModeGameOver), 1);
    // Written after the request, since an accepted request sets the step back to 0. Starting at
    // step 4 with the third frame counter at 492 skips loading and showing the picture, neither of
    // which matters to the branches.
    r.step = 4;
    game_over_work().frames[2] = 492;
    int guard = 0;
    while (r.state == kGameStateInArea && guard++ < 200) frame();
    EXPECT_EQ(r.state, kGameStateEnd) << c.name;
    EXPECT_EQ(game_current_mode(), 0) << c.name;
    EXPECT_EQ(fixture::message_window_opened(2), c.messages) << c.name;
    EXPECT_EQ(r.flag_word & (kFlagContinue | kFlagContinueBonus), c.flags) << c.name;
    EXPECT_EQ(g_Settings.game_over_count, c.count_after) << c.name;
    // 0x31 can only be the first message, so looking at the first entry is enough. Showing it must
    // mark bit 0x200000 as newly unlocked; the same bit in the stored unlock word is what keeps
    // the offer from coming again.
    const bool offered = !c.messages.empty() && c.messages[0] == 0x31;
    EXPECT_EQ((g_Settings.new_unlock & 0x200000) != 0, offered) << c.name;
    // The bit that the game over sets while it holds its picture buffer must be clear again
    // whichever branch ended it.
    EXPECT_FALSE(state_word_0() & 0x800000) << c.name;
  }
}

// The window closes at once but with choice 0, which counts as no answer. After 30 frames the mode
// must still be in step 10; taking 0 for one of the lines would end the game unasked.
TEST_F(Modes, GameOverWaitsForAnAnswerOfTheLowestDifficultyQuestion) {
  GameRecord& r = game_record();
  state_word_0() |= kS0SaveLoaded;
  r.difficulty = 0;
  g_SaveLoad.loaded.difficulty = 1;
  menus::window_answers(0, 0);  // no answer yet
  ASSERT_EQ(game_request_mode(kModeGameOver), 1);
  r.step = 4;
  game_over_work().frames[2] = 492;
  frames(30);
  EXPECT_EQ(r.step, 10);
  EXPECT_EQ(r.state, kGameStateInArea);
}

TEST_F(Modes, GameOverPictureWaitsForItsBufferThenLoadsByLanguage) {
  g_Loader = FileLoader{};
  // Language 3 is the third entry of the table in the next test, file 590, so the request queued
  // below shows that the language was used.
  g_System.language_code = 3;
  GameRecord& r = game_record();
  ASSERT_EQ(game_request_mode(kModeGameOver), 1);
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(r.step, 1);
  frames(3);  // the reserve is taken only at a frame start
  EXPECT_EQ(r.step, 1);
  EXPECT_EQ(g_Loader.queue_count, 0);
  // Plays the part of the frame start, which frame() does not run. Only after it can the buffer be
  // reserved and the file queued into it, both within the next frame.
  sys_arena_select();
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(r.step, 2);
  EXPECT_NE(r.game_over_buffer, 0u);
  EXPECT_TRUE(state_word_0() & 0x800000);
  ASSERT_EQ(g_Loader.queue_count, 1);
  EXPECT_EQ(g_Loader.queue[0].file_id, 590);
  EXPECT_EQ(g_Loader.queue[0].destination, r.game_over_buffer);
  frames(40);  // the loader has not delivered the picture
  EXPECT_EQ(r.step, 2);
}

// The array is indexed by language code minus one. Codes outside 1 to 10 fall back to 1252, the
// same file as language 1.
TEST_F(Modes, GameOverPictureFileByLanguage) {
  const int32_t files[] = {1252, 1254, 590, 592, 591, 594, 593, 1253, 1268, 1269};
  for (uint8_t lang = 1; lang <= 10; ++lang)
    EXPECT_EQ(game_over_picture_file(lang), files[lang - 1]) << int(lang);
  EXPECT_EQ(game_over_picture_file(0), 1252);
  EXPECT_EQ(game_over_picture_file(11), 1252);
}

TEST_F(Modes, GameOverZoomSpeedsUpAndTheTitleSettles) {
  GameRecord& r = game_record();
  ASSERT_EQ(game_request_mode(kModeGameOver), 1);
  // Enters the zoom directly, after the request has zeroed the step; steps 0 to 2 would wait for a
  // buffer and a file that never come here.
  r.step = 3;
  // Speed 1: the zoom rises every second frame until the sub-counter passes 80.
  frames(80);
  // From 36 the zoom gains one every second frame, so 80 frames add 40. The frame after that
  // raises the speed to 2.
  EXPECT_EQ(game_over_work().zoom, 36 + 40);
  EXPECT_EQ(game_over_work().speed, 1);
  frame();
  EXPECT_EQ(game_over_work().speed, 2);
  EXPECT_EQ(game_over_work().brightness, 162);
  frames(20);
  EXPECT_EQ(game_over_work().brightness, 192);
  const GameOverTitle start = gameover_title_at(0), end = gameover_title_at(180);
  EXPECT_FLOAT_EQ(start.scale_x, 2.7f);
  EXPECT_NEAR(end.scale_x, 1.2f, 1e-4);
  EXPECT_NEAR(end.scale_y, 0.99f, 1e-4);
  EXPECT_NEAR(end.alpha, 128.0f, 1e-3);
  // Times past the end of the movement give the end values, so the title stays where it is for as
  // long as the screen lasts.
  EXPECT_FLOAT_EQ(gameover_title_at(400).alpha, end.alpha);
  const GameOverImage image = gameover_screen_image_at(70);
  EXPECT_EQ(image.scale_x, 0x1000 + 160);
  EXPECT_EQ(image.scale_y, 0x700 + 80);
  EXPECT_EQ(image.alpha, 11);
}

void special_area_script() {}

TEST_F(Modes, SavePointAnswers) {
  // A script for the special area, which the warp needs to go there.
  static std::vector<uint32_t> scripts(kAreaTableEntries, 0);
  // The table holds indices into the function list. Entry 0 is null and the other table entries
  // are left at 0, so 0xE00 is the one area with a script.
  scripts[area_table_entry(0xE00)] = 1;
  static const AreaFunction functions[] = {nullptr, special_area_script};
  // Answer 1 saves, 2 upgrades and 3 goes to the special area. The upgrade needs a flag of the
  // character's own: 256 for character 0 and 278 for character 1, and the two crossed rows show
  // that the other one's flag does not do. The trip needs a script for its target area. -1 simply
  // ends the mode.
  struct Case {
    int32_t answer;
    int32_t character;
    uint32_t flag;
    bool special_script;
    int32_t mode;
    uint32_t state_a;
  } cases[] = {
      {1, 0, 0, false, kModeSave, 0x4000000},
      {2, 0, 256, false, kModeUpgrade, 0},
      {2, 1, 278, false, kModeUpgrade, 0},
      {2, 0, 278, false, 0, 0},
      {2, 1, 256, false, 0, 0},
      {3, 0, 0, true, kModeLeaveArea, 0x1000000},
      {3, 0, 0, false, 0, 0},  // refused, reported: the player stays
      {-1, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << c.answer << " " << c.character << " " << c.special_script);
    area_script_tables_install(c.special_script
                                   ? AreaScriptTables{scripts.data(), nullptr, functions, 2}
                                   : AreaScriptTables{});
    // Reports made once are remembered, so they are forgotten before each case; otherwise an
    // earlier refusal could keep this one silent.
    DbgReportOnceForgetAll();
    game_player().kind = uint8_t(c.character);
    if (c.flag) game_flag_set(c.flag);
    g_AreaState.area = 0x305;
    menus::window_answers(1, c.answer);
    ASSERT_EQ(game_request_mode(kModeSavePoint), 1);
    // The mode does not open its window itself: it waits on one already open. With one ask
    // scripted, the first frame still finds it open and the second reads the answer.
    moji_msg_open(1, 0, 0, 0);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(game_current_mode(), kModeSavePoint);  // the window is still open
    testing::internal::CaptureStderr();
    frame();
    const std::string reports = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game_current_mode(), c.mode);
    EXPECT_EQ(state_word_a() & 0x5000000, c.state_a);
    const bool refused = c.answer == 3 && !c.special_script;
    EXPECT_EQ(reports.find("save_point_mode") != std::string::npos, refused) << reports;
    if (refused) EXPECT_EQ(g_AreaState.next_area, 0);
    if (c.mode == kModeLeaveArea) {
      EXPECT_EQ(g_AreaState.next_area, 0xE00);
      EXPECT_EQ(pause_source(kPauseM), kPauseWorldUpdate);  // the request's pause stays
    }
  }
  // Takes the special script away again, so tests that run after this one do not find an area
  // script installed.
  area_script_tables_install(AreaScriptTables{});
}

// The window is open for two asks, so the mode lives through two frames and ends on the third. The
// pause it leaves behind is for one frame only; game_state_pass(), which lifts it, is not run by
// frame().
TEST_F(Modes, MessageThenEventHoldsTheWorldForOneFrame) {
  menus::window_answers(2);
  ASSERT_EQ(game_request_mode(kModeMessageEvent), 1);
  moji_msg_open(1, 0, 0, 0);
  frames(2);
  EXPECT_EQ(game_current_mode(), kModeMessageEvent);
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(game_current_mode(), 0);
  EXPECT_TRUE(state_word_a() & kSAOneFramePause);
  EXPECT_EQ(state_word_b(), kPauseOneFrame);
}

TEST_F(Modes, CharacterSwitchPauseBitsAndWaitForTheEffect) {
  GameRecord& r = game_record();
  // The script's default is a cancelled list, so the choice has to be set before the first frame
  // reads it.
  menus::script().list_result = kListChosen;
  ASSERT_EQ(game_request_mode(kModeCharacterSwitch), 1);
  EXPECT_EQ(frame(), 1);
  // Choosing swaps the request's plain pause for the switch's own set: two bits are taken out and
  // the rest put in. No other source is paused here, so the combined word must match it exactly.
  const uint32_t during = (kPauseWorldUpdate & ~0x2400000u) | 0x6db00000 | 0x800 | 0x400 | 0x10;
  EXPECT_EQ(pause_source(kPauseM), during);
  EXPECT_EQ(state_word_b(), during);
  EXPECT_EQ(state_word_a() & 0x2000004, 0x2000004u);
  EXPECT_TRUE(game_flag_test(6));
  EXPECT_TRUE(game_flag_test(0));
  // Until the effect reports done, however long it takes, the switch waits.
  frames(300);
  EXPECT_EQ(r.mode_step, 2);
  EXPECT_TRUE(state_word_0() & kS0OverlayResetDue);
  // Flag 133 is how the effect says it is done. From then on the switch counts 40 frames: after 39
  // it is still in step 2, and the next one moves it to step 3.
  game_flag_set(133);
  frames(39);
  EXPECT_EQ(r.mode_step, 2);
  frame();
  EXPECT_EQ(r.mode_step, 3);
  g_AreaState.area = 0x209;
  frames(59);
  EXPECT_EQ(game_current_mode(), kModeCharacterSwitch);  // the fade-out has just finished
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(r.state, kGameStateAreaExit);
  EXPECT_EQ(game_current_mode(), 0);
  // The world and the bits 0x800, 0x400 and 0x10 are released when the mode ends, but the high
  // group stays set through the area exit.
  EXPECT_EQ(pause_source(kPauseM), 0x6db00000u & ~kPauseWorldUpdate);
  EXPECT_FALSE(game_flag_test(0));
  EXPECT_FALSE(state_word_a() & 0x2000000);
}

// With the default answer, cancelled, the mode ends in its first frame and gives back the pause
// that the request took, without leaving the area.
TEST_F(Modes, CharacterSwitchCancelledEndsTheMode) {
  ASSERT_EQ(game_request_mode(kModeCharacterSwitch), 1);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(game_current_mode(), 0);
  EXPECT_EQ(pause_source(kPauseM), 0u);
}

TEST_F(Modes, CompanionSequencePauseBits) {
  GameRecord& r = game_record();
  ASSERT_EQ(game_request_mode(kModeCompanion), 1);
  EXPECT_EQ(frame(), 0);
  // The sequence builds its pause in two stages: the first frame swaps in the high bits, and the
  // second adds 0xc10, which is 0x800, 0x400 and 0x10 together.
  const uint32_t first = (kPauseWorldUpdate & ~0xa600000u) | 0x65900000;
  EXPECT_EQ(pause_source(kPauseM), first);
  frame();
  EXPECT_EQ(pause_source(kPauseM), first | 0xc10);
  EXPECT_TRUE(game_flag_test(0));
  frames(60);
  EXPECT_EQ(r.mode_step, 3);
  // As in the character switch, flag 133 ends the wait. The frame that sees it also releases bit
  // 0x100000, and the third frame after that ends the mode.
  game_flag_set(133);
  frame();
  EXPECT_EQ(r.mode_step, 4);
  EXPECT_EQ(pause_source(kPauseM), (first | 0xc10) & ~0x100000u);
  frames(2);
  EXPECT_EQ(game_current_mode(), kModeCompanion);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(game_current_mode(), 0);
  // The mask clears 0x6ff00c10, which covers the bits of both stages; the world bit is taken off
  // separately. Unlike the character switch, the companion sequence keeps none of its high group.
  EXPECT_EQ(pause_source(kPauseM), ((first | 0xc10) & 0x900ff3efu) & ~kPauseWorldUpdate);
  EXPECT_EQ(state_word_a() & 0x2000004, 0u);
  EXPECT_FALSE(game_flag_test(6));
}

// The request itself does not check the number and takes the pause as usual. Ending the mode on
// the next frame is what keeps the world from standing still for good.
TEST_F(Modes, AModeWithoutAHandlerIsEnded) {
  ASSERT_EQ(game_request_mode(9), 1);
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(game_current_mode(), 0);
  EXPECT_EQ(pause_source(kPauseM), 0u);
}

// Select opens the pause menu and start the in-game menu, and they are blocked by different
// things. A covered screen stops the first only; the lockout and challenge mode stop the second.
TEST_F(Modes, MenuButtonsOpenOnlyWhenNothingBlocksThem) {
  struct Case {
    const char* name;
    uint32_t pressed, state_a, pause_e;
    uint8_t lockout;
    bool fade_out;
    int32_t mode;
  } cases[] = {
      {"pause", kGameSelect, 0, 0, 0, false, kModePauseMenu},
      {"pause during an event", kGameSelect, kSAEventRuns, 0, 0, false, 0},
      {"pause under a stopped pad", kGameSelect, 0, 0x20000000, 0, false, 0},
      {"pause while the screen is covered", kGameSelect, 0, 0, 0, true, 0},
      {"pause ignores the lockout", kGameSelect, 0, 0, 3, false, kModePauseMenu},
      {"menu", kGameStart, 0, 0, 0, false, kModeInGameMenu},
      {"menu during the countdown", kGameStart, kSACountdownActive, 0, 0, false, kModeInGameMenu},
      {"menu in challenge mode", kGameStart, kSAChallengeMode, 0, 0, false, 0},
      {"menu locked out", kGameStart, 0, 0, 2, false, 0},
      {"menu while covered", kGameStart, 0, 0, 0, true, kModeInGameMenu},
  };
  for (const Case& c : cases) {
    SetUp();
    GameRecord& r = game_record();
    state_word_a() |= c.state_a;
    pause_source_set(kPauseE, c.pause_e);
    r.menu_lockout = c.lockout;
    // A fade-out of zero frames covers the screen at once, so the buttons already see it covered
    // in this call.
    if (c.fade_out) fade_out(0, 0, 0, 0, -1);
    g_Pad.views[0].game_pressed = c.pressed;
    const int32_t opened = game_menu_buttons();
    EXPECT_EQ(game_current_mode(), c.mode) << c.name;
    // The return value reports the in-game menu alone; opening the pause menu still returns 0.
    EXPECT_EQ(opened, c.mode == kModeInGameMenu ? 1 : 0) << c.name;
    if (c.lockout) {
      // The lockout loses one per call whichever button is pressed, so 3 becomes 2 even in the row
      // where the pause menu opens.
      EXPECT_EQ(r.menu_lockout, c.lockout - 1) << c.name;
    }
  }
}

// Bit 0x4 of state word 0 is enough by itself: no button is pressed, and the pause menu must still
// open.
TEST_F(Modes, NoPadOpensThePauseMenu) {
  state_word_0() |= 0x4;
  game_menu_buttons();
  EXPECT_EQ(game_current_mode(), kModePauseMenu);
}

TEST_F(Modes, MapPageWithoutAMapValueOpensNothing) {
  // The button stays held for all 70 calls, because game_menu_buttons() is called directly and
  // frame(), which clears only pressed and repeating buttons, is not involved.
  g_Pad.views[0].game_held = kGameL2;
  for (int i = 0; i < 70; ++i) game_menu_buttons();
  EXPECT_EQ(game_current_mode(), 0);
}

}  // namespace
