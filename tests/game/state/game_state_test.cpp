// The game state machine's rules, each run on an emptied console memory: the end-of-game
// request, the start kinds, the heap sizes, the countdown and the play-time cap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/game_settings.h"
#include "game/menu/save_load.h"
#include "game/menu/text_system.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/countdown.h"
#include "game/state/game_state.h"
#include "program_startup.h"

namespace {

// The memory clear comes first so that it cannot wipe what the two init calls at the end set up.
// Table-driven tests call this once per case, so nothing a case leaves behind reaches the next
// one.
void fresh() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_AreaState = AreaState{};
  g_Settings = GameSettings{};
  g_SaveLoad = SaveLoadRecord{};
  progress_init();
  game_record_init();
}

// Jumps straight to the in-area state by writing the record, without going through the area load.
// A test that needs more than a plain frame sets it up after this call, since fresh() would wipe
// it.
void in_area() {
  fresh();
  GameRecord& r = game_record();
  r.state = kGameStateInArea;
  r.step = 0;
  r.sub_step = 0;
}

// Lives outside the console memory, so fresh() does not reset it; a test that reads it must zero
// it before its pass.
int g_callback_runs = 0;
void count_callback() { ++g_callback_runs; }

TEST(GameState, EndOfGameRequestSwitchesToStateFourAndRunsNothingElse) {
  in_area();
  GameRecord& r = game_record();
  r.flag_word = kFlagEndOfGame;
  // Step and sub-step start non-zero so that the zeros expected afterwards prove the state switch
  // reset them.
  r.step = 3;
  r.sub_step = 2;
  r.play_time = 100;
  // Arms the countdown, so a pass that went on past the end-of-game request would show up as 49
  // instead of 50.
  state_word_a() |= kSACountdownActive;
  r.countdown = 50;
  callback_list_add(&r.callbacks, callback_code(count_callback));
  g_callback_runs = 0;
  game_state_pass();
  EXPECT_EQ(r.state, kGameStateEnd);
  EXPECT_EQ(r.step, 0);
  EXPECT_EQ(r.sub_step, 0);
  EXPECT_EQ(r.play_time, 100u);     // no play time counted
  EXPECT_EQ(r.countdown, 50);       // no countdown
  EXPECT_EQ(r.callbacks.count, 1);  // the list was not even emptied
  EXPECT_EQ(g_callback_runs, 0);
}

TEST(GameState, AnInAreaFrameEmptiesTheCallbackListBeforeTheWorldRuns) {
  in_area();
  GameRecord& r = game_record();
  // Left over from the last frame: emptied at the frame's start, so never run.
  callback_list_add(&r.callbacks, callback_code(count_callback));
  g_callback_runs = 0;
  game_state_pass();
  EXPECT_EQ(r.state, kGameStateInArea);
  EXPECT_EQ(r.callbacks.count, 0);
  EXPECT_EQ(g_callback_runs, 0);
}

// Each row gives the start kind, the challenge variant and whether a loaded save is being
// continued, then what game_init must leave. Kind 0 is rewritten to 1, while kind 4 stays 4 even
// when a continue makes it take its area from the save.
TEST(GameState, StartKindsChooseAreaDoorAndSetUp) {
  struct Case {
    uint8_t kind, special;
    bool continue_loaded;
    uint16_t area;
    uint8_t door;
    uint8_t kind_after;
    bool flag5;
    uint32_t state_a_bits;
    uint32_t state_0_bits;
  } cases[] = {
      {0, 0, false, 0x209, 0, 1, false, 0, 0},
      {1, 0, false, 0x31A, 15, 1, false, 0, 0},
      {2, 0, false, 0xE01, 0, 2, false, 0, 0},
      {3, 0, false, 0xE02, 0, 3, false, 0, 0},
      {4, 0, false, 0x054, 0, 4, false, kSACountdownActive, kS0ExtraMode},
      {4, 0, true, 0x31A, 15, 4, false, kSACountdownActive, kS0ExtraMode},
      {5, 0, false, 0xBB8, 0, 5, true, kSAChallengeMode, 0},
      {5, 1, false, 0xBB4, 0, 5, true, kSAChallengeMode, 0},
      {5, 2, false, 0xBB0, 0, 5, true, kSAChallengeMode, 0},
      {0, 0, true, 0x31A, 15, 1, false, 0, 0},  // a continue of a loaded save is a load
  };
  for (const Case& c : cases) {
    fresh();
    g_Settings.start_kind = c.kind;
    g_Settings.special_mode = c.special;
    // No start kind in the table uses 0x31A as its own area, so finding it after game_init proves
    // the area was read from the save.
    g_SaveLoad.loaded.area = 0x31A;
    g_SaveLoad.loaded.door = 3;  // the save's door is not used: a load enters by door 15
    if (c.continue_loaded) state_word_0() |= kS0ContinueLoaded;
    game_init();
    const GameRecord& r = game_record();
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " special " << int(c.special)
                                    << " continue " << c.continue_loaded);
    EXPECT_EQ(g_AreaState.area, c.area);
    EXPECT_EQ(g_AreaState.door, c.door);
    EXPECT_EQ(g_Settings.start_kind, c.kind_after);
    EXPECT_EQ(game_flag_test(5), c.flag5);
    // The mask keeps the comparison to the two bits the start kind decides; other bits of the word
    // may be set without failing the case.
    EXPECT_EQ(state_word_a() & (kSACountdownActive | kSAChallengeMode), c.state_a_bits);
    EXPECT_EQ(state_word_0() & kS0ExtraMode, c.state_0_bits);
    EXPECT_TRUE(state_word_0() & kS0GameRunning);
    EXPECT_EQ(r.state, kGameStateAreaLoad);
    EXPECT_EQ(obj_player(), &game_record().player);  // the record's player is the one known
  }
}

// Options 0 and 1 are copied as they are, while option 3 becomes the difficulty and option 4 the
// play mode. The unlock word is turned into game flags: with 0x40000 and 0x10000 set, flags 1502
// and 1504 come on and 1503 stays off.
TEST(GameState, NewGameTakesItsOptionsAndTheUnlockFlags) {
  fresh();
  g_Settings.start_kind = 0;
  const uint8_t options[5] = {2, 1, 0, 3, 2};
  for (int i = 0; i < 5; ++i) g_Settings.new_game_options[i] = options[i];
  g_Settings.unlock = 0x40000 | 0x10000;
  // Starting from all ones makes each cleared bit visible. The four bits for the chosen options
  // add up to 0x6480000, so 0xf9b7ffff remains.
  g_Settings.new_unlock = 0xffffffff;
  game_init();
  const GameRecord& r = game_record();
  EXPECT_EQ(r.options[0], 2);
  EXPECT_EQ(r.options[1], 1);
  EXPECT_EQ(r.difficulty, 3);
  EXPECT_EQ(r.play_mode, 2u);
  EXPECT_TRUE(state_word_a() & kSAPlayMode2);
  EXPECT_TRUE(game_flag_test(1502));
  EXPECT_FALSE(game_flag_test(1503));
  EXPECT_TRUE(game_flag_test(1504));
  // Shown now: play mode 2, difficulty 3, option 1 = 2, option 2 = 1.
  EXPECT_EQ(g_Settings.new_unlock, 0xffffffffu & ~(0x400000u | 0x80000u | 0x4000000u | 0x2000000u));
  EXPECT_EQ(g_SaveLoad.save_counter, 1u);
}

// 0x107 and 0x208 each share one byte with 0x108 yet get the large heap, so the small size belongs
// to the whole area number and not to either half of it.
TEST(GameState, AGameHeapOfItsAreaSizeIsMadeAtTheWorkMemoryBase) {
  struct Case {
    uint16_t area;
    uint32_t size;
  } cases[] = {{0x108, 4096}, {0x209, 0x300000}, {0x107, 0x300000}, {0x208, 0x300000}};
  for (const Case& c : cases) {
    fresh();
    EXPECT_EQ(game_heap_size_for(c.area), c.size);
    g_AreaState.area = c.area;
    GameRecord& r = game_record();
    r.state = kGameStateAreaLoad;
    // Step 1 of the area load is the one that makes the heap; one pass runs it and moves the
    // record on to step 2.
    r.step = 1;
    game_state_pass();
    EXPECT_EQ(r.step, 2) << std::hex << c.area;
    // The area's effect pool follows the heap in resident memory.
    const uint32_t pool = effect_pool_size_for(c.area) * uint32_t(sizeof(EffectInstance));
    EXPECT_EQ(g_System.resident_top, kWorkMemoryBase + c.size + pool) << std::hex << c.area;
    const uint32_t largest = heap_largest_free(game_heap());
    // The heap's own bookkeeping may take less than 256 bytes. For the 4096-byte heap the largest
    // free block must therefore lie above 3840 and at most at 4096.
    EXPECT_GT(largest, c.size - 256) << std::hex << c.area;
    EXPECT_LE(largest, c.size) << std::hex << c.area;
  }
}

// One pass takes one off the countdown, 100 to 99, when the active bit is set and nothing else
// interferes. Each of the other rows adds or removes a single condition, and that alone must keep
// the value at 100.
TEST(GameState, CountdownRunsOnlyWhenNothingHoldsIt) {
  struct Case {
    const char* what;
    uint32_t state_a;
    uint32_t pause_p;
    int32_t before, after;
  } cases[] = {
      {"running", kSACountdownActive, 0, 100, 99},
      {"inactive", 0, 0, 100, 100},
      {"during an event", kSACountdownActive | kSAEventRuns, 0, 100, 100},
      {"player paused", kSACountdownActive, kPausePlayerUpdate, 100, 100},
      {"held", kSACountdownActive | kSACountdownHeld, 0, 100, 100},
  };
  for (const Case& c : cases) {
    in_area();
    GameRecord& r = game_record();
    // Assigned rather than or-ed, so the word holds exactly the bits of the case and no leftover
    // can hold or start the countdown.
    state_word_a() = c.state_a;
    if (c.pause_p) pause_source_set(kPauseP, c.pause_p);
    r.countdown = c.before;
    game_state_pass();
    EXPECT_EQ(r.countdown, c.after) << c.what;
    EXPECT_EQ(r.mode, 0) << c.what;
  }
}

TEST(GameState, CountdownAtZeroKillsThePlayerAndRequestsTheGameOver) {
  in_area();
  GameRecord& r = game_record();
  state_word_a() = kSACountdownActive;
  // One count left: the same pass that brings it to 0 must also kill the player, end his routine
  // and request the mode. No second pass is needed.
  r.countdown = 1;
  r.player.hp = 300;
  r.player.routine = kRoutineMain;
  game_state_pass();
  EXPECT_EQ(r.countdown, 0);
  EXPECT_EQ(r.player.hp, -1);
  EXPECT_EQ(r.player.routine, kRoutineEnd);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(pause_source(kPauseM) & kPauseWorldUpdate, kPauseWorldUpdate);
}

TEST(GameState, PlayTimeStopsAtItsCapAndWhileTimersAreStopped) {
  in_area();
  GameRecord& r = game_record();
  // One below the cap: the first pass reaches it and the second must leave it there, which shows
  // the count is clamped and does not run over.
  r.play_time = kPlayTimeMax - 1;
  game_state_pass();
  EXPECT_EQ(r.play_time, kPlayTimeMax);
  game_state_pass();
  EXPECT_EQ(r.play_time, kPlayTimeMax);
  // Well below the cap again, so only the stopped-timers bit can explain a value that does not
  // move.
  r.play_time = 10;
  state_word_a() = kSATimersStopped;
  game_state_pass();
  EXPECT_EQ(r.play_time, 10u);
}

// In challenge mode the timer goes on through events, the in-game menu and a paused player, and
// stops only for the stopped-timers bit. Outside that mode the in-game menu bit or a paused player
// is enough to hold it. The timer starts at 0, so the expected value is 1 if the pass counted and
// 0 if it was held.
TEST(GameState, ChallengeTimerInChallengeModeStopsOnlyForThePauseMenu) {
  struct Case {
    uint32_t state_a;
    uint32_t pause_p;
    uint32_t after;
  } cases[] = {
      {kSAChallengeMode, 0, 1},
      {kSAChallengeMode | kSAEventRuns, kPausePlayerUpdate, 1},
      {kSAChallengeMode | kSATimersStopped, 0, 0},
      {kSAChallengeMode | kSAInGameMenu, kPausePlayerUpdate, 1},  // the menu does not hold it
      {0, 0, 1},
      {kSAInGameMenu, 0, 0},
      {0, kPausePlayerUpdate, 0},
  };
  for (const Case& c : cases) {
    in_area();
    game_flag_set(5);
    state_word_a() = c.state_a;
    if (c.pause_p) pause_source_set(kPauseP, c.pause_p);
    game_state_pass();
    EXPECT_EQ(game_record().challenge_timer, c.after) << std::hex << c.state_a << " " << c.pause_p;
  }
}

TEST(GameState, FrameEndLiftsTheOneFramePause) {
  in_area();
  state_word_a() = kSAOneFramePause;
  // The extra 0x4 stands for an unrelated pause of the same source. Lifting the one-frame pause
  // must take away its own bit alone and leave 0x4 both in the source and in the combined word.
  pause_source_set(kPauseE, kPauseOneFrame | 0x4);
  game_state_pass();
  EXPECT_EQ(state_word_a() & kSAOneFramePause, 0u);
  EXPECT_EQ(pause_source(kPauseE), 0x4u);
  EXPECT_EQ(state_word_b(), 0x4u);
}

}  // namespace

namespace {

// The countdown is in frames, 60 to the second, rounded up: 61 frames show 2 seconds. Both 3541
// and 3542 round up to 60 seconds and show 1:00, but the style changes between them. Minutes wrap
// at 60, so 216000 frames, a full hour, show 0:00, while 215940 show 59:59. Negative values show
// as zero.
TEST(GameState, CountdownShowsMinutesAndSecondsRoundedUpAndWarnsFromOneMinute) {
  struct Case {
    int32_t countdown;
    int32_t minutes, seconds, style;
  } cases[] = {
      {1, 0, 1, 2}, {60, 0, 1, 2},   {61, 0, 2, 2},     {3541, 1, 0, 2},   {3542, 1, 0, 0},
      {0, 0, 0, 2}, {-100, 0, 0, 2}, {216000, 0, 0, 0}, {215999, 0, 0, 0}, {215940, 59, 59, 0},
  };
  for (const Case& c : cases) {
    const CountdownShown s = countdown_shown(c.countdown);
    EXPECT_EQ(s.minutes, c.minutes) << c.countdown;
    EXPECT_EQ(s.seconds, c.seconds) << c.countdown;
    EXPECT_EQ(s.style, c.style) << c.countdown;
  }
}

// The shown time goes through the text formatter, so it must reach the print queue as glyph
// codes: a space-padded minute, the colon (glyph 0x1A), zero-padded seconds.
TEST(GameState, TheCountdownPrintsGlyphsOfItsMinutesAndSeconds) {
  ASSERT_TRUE(test::program_startup().started);
  sys_set_language(3);  // glyph codes: space 0xFA 0x00, digit zero 0xFA 0x10
  // Empties the print queue so that the first record read below is the one countdown_print adds;
  // the call at the end keeps that record from later tests.
  moji_init();
  countdown_print(countdown_shown(3541));
  const uint8_t* record = g_TextSystem.print_queue;
  // The record is a 16-byte header followed by the glyph codes, so more than 16 bytes must have
  // been queued before they can be read.
  ASSERT_GT(g_TextSystem.queue_write - record, 16);
  uint32_t position;
  std::memcpy(&position, record, 4);
  // The low 24 bits hold two 12-bit coordinates, 216 in the lower half and 26 in the upper; the
  // top byte is left out of the comparison.
  EXPECT_EQ(position & 0xffffff, 216u | 26u << 12);
  // Ten bytes are five two-byte glyphs. For 3541 frames the time is 1:00, giving space, 1, colon,
  // 0, 0.
  const std::vector<uint8_t> codes(record + 16, record + 16 + 10);
  EXPECT_EQ(codes, (std::vector<uint8_t>{0xfa, 0x00, 0xfa, 0x11, 0xfa, 0x1a, 0xfa, 0x10, 0xfa, 0x10}));
  moji_init();
}

}  // namespace
