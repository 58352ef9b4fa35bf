// The end of game's choices (ending, continue, title) and the ending's skip, which needs game
// flag 438 to have been set once.
#include <gtest/gtest.h>

#include "game/sound/sound_services.h"

#include "base/heap.h"
#include "class/c_pad.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/record/game_record.h"
#include "game/state/game_state.h"
#include "game/flow/state_words.h"

namespace {

void fresh() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_Settings = GameSettings{};
  g_Pad = PadSystem{};
  ASSERT_TRUE(sys_static_blocks_init());
  heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  progress_init();
  game_record_init();
  loader_init();
}

// Runs the end of game's two steps and answers where it went.
void end_of_game() {
  GameRecord& r = game_record();
  r.state = kGameStateEnd;
  r.step = 0;
  game_state_pass();
  ASSERT_EQ(r.step, 1);
  game_state_pass();
}

TEST(GameEnd, AnEndingRequestPlaysTheEnding) {
  fresh();
  game_record().ending_requested = 1;
  game_record().flag_word = kFlagContinue;
  state_word_0() |= kS0SaveLoaded;
  end_of_game();
  EXPECT_EQ(game_record().state, kGameStateEnding);
  EXPECT_EQ(game_record().step, 0);
}

TEST(GameEnd, AContinueOfALoadedSaveStartsAgainByItsKind) {
  struct Case {
    uint32_t flag_word;
    uint32_t state_0;
    uint8_t kind_after;
    bool lowest;
    uint32_t flag_word_after;
  } cases[] = {
      {kFlagContinue, kS0SaveLoaded, 1, false, kFlagContinue},
      {kFlagContinue | kFlagContinueBonus, kS0SaveLoaded, 1, true, kFlagContinue},
      {kFlagContinue | kFlagContinueBonus, kS0SaveLoaded | kS0ExtraMode, 4, false,
       kFlagContinue | kFlagContinueBonus},
  };
  for (const Case& c : cases) {
    fresh();
    game_record().flag_word = c.flag_word;
    state_word_0() = c.state_0;
    end_of_game();
    const GameRecord& r = game_record();
    EXPECT_EQ(r.state, kGameStateInit);
    EXPECT_EQ(g_Settings.start_kind, c.kind_after);
    EXPECT_TRUE(state_word_0() & kS0ContinueLoaded);
    EXPECT_EQ((state_word_0() & kS0LowestDifficulty) != 0, c.lowest);
    EXPECT_EQ(r.flag_word, c.flag_word_after);
  }
}

int g_title_runs = 0;
void title_double(void*) {
  for (;;) {
    ++g_title_runs;
    task_sleep(1);
  }
}
void exit_entry(void*) { task_exit(); }
void end_task(void*) {
  for (;;) {
    game_state_pass();
    task_sleep(1);
  }
}

// Without a loaded save a continue is not possible: the game ends at the title task.
TEST(GameEnd, AContinueWithoutALoadedSaveEndsAtTheTitle) {
  fresh();
  task_init();
  g_title_runs = 0;
  game_set_title_entry(title_double);
  game_record().flag_word = kFlagContinue;
  game_record().state = kGameStateEnd;
  state_word_0() = kS0GameRunning;
  task_start(0, end_task);
  for (int f = 0; f < 4 && g_title_runs == 0; ++f) task_dispatch();
  EXPECT_EQ(g_title_runs, 1);
  EXPECT_FALSE(state_word_0() & kS0GameRunning);
  for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
  task_dispatch();
  task_init();
  game_set_title_entry(nullptr);
}

// The first picture pages end; the skip button jumps to the wait only once the ending was seen.
TEST(GameEnding, TheSkipNeedsFlag438SetOnce) {
  struct Case {
    bool seen_before;
    bool button;
    int16_t sub_step_after;
  } cases[] = {{false, false, 3}, {false, true, 3}, {true, false, 3}, {true, true, 7}};
  for (const Case& c : cases) {
    fresh();
    if (c.seen_before) {
      game_flag_set(438);
      game_flag_take_ever_copy();
      game_flag_clear(438);
    }
    GameRecord& r = game_record();
    r.state = kGameStateEnding;
    r.step = 0;
    game_state_pass();  // steps 0 and 1: the work record, the file and the music
    ASSERT_EQ(r.step, 1);
    ASSERT_EQ(r.sub_step, 1);
    // No data folder: the epilogue file cannot be opened and its request ends.
    for (int i = 0; i < 64 && loader_busy(); ++i) loader_service();
    bgm_channel_update();  // the system frame's music service takes the request up
    game_state_pass();  // music ready, loader idle
    ASSERT_EQ(r.sub_step, 2);
    if (c.button) g_Pad.views[0].buttons = 0x8;
    game_state_pass();
    EXPECT_EQ(r.sub_step, c.sub_step_after) << c.seen_before << c.button;
  }
}

}  // namespace
