// The title task on the started program: its states from a normal start and after an extra
// mode, the task loop handing the slot to the game, the new-game options it resets and copies,
// and a title file of more chunks than its tables hold. The movies, the fades and the resource
// manager's callbacks are recorders in the title's link; the loader is the program's own.
#include "game/menu/title_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/save_load.h"
#include "game/menu/title_link.h"
#include "program_startup.h"
#include "sdk/file_names.h"
#include "title_recorder.h"

namespace {

constexpr uint32_t kExtraMode = 0x1000;

struct Recorder {
  std::vector<uint8_t> states;  // the state of each pass, repeats folded
  int game_passes = 0;
  int registered = 0;
};
Recorder g_rec;
test::TitleCalls& g_calls = test::title_calls();
TitleRecord g_title;

void exit_entry(void*) { task_exit(); }

// The title's loop with its record in view.
void title_entry(void*) {
  for (;;) {
    if (g_rec.states.empty() || g_rec.states.back() != g_title.state)
      g_rec.states.push_back(g_title.state);
    title_pass(&g_title);
    task_sleep(1);
  }
}

void game_entry(void*) {
  for (;;) {
    ++g_rec.game_passes;
    task_sleep(1);
  }
}

class Title : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    program_link_ = title_link();
    TitleLink l = test::recording_title_link(program_link_);
    l.res_reset = [] {};
    l.res_alloc_resident = [](uint32_t size, ResourceChunkHeader*) {
      void* at = sys_resident_alloc(size);
      return at ? emu::to_addr(at) : kLoaderSkipBit;
    };
    l.res_register_resident = [](uint32_t, ResourceChunkHeader*) {
      ++g_rec.registered;
      return 1;
    };
    l.game_main_loop = game_entry;
    title_link_install(l);
    g_rec = Recorder{};
    g_calls = test::TitleCalls{};
    g_title = TitleRecord{};
    flags_ = state_word_0();
    settings_ = g_Settings;
    saved_game_ = g_SaveLoad.saved_game;
    top_ = g_System.resident_top;
  }
  void TearDown() override {
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
    task_dispatch();
    task_init();
    title_link_install(program_link_);
    state_word_0() = flags_;
    g_Settings = settings_;
    g_SaveLoad.saved_game = saved_game_;
    g_Pad.views[0] = PadInput{};
    sys_set_resident_top(top_);
    if (!written_.empty()) std::filesystem::remove(written_);
  }
  static void frame() {
    task_dispatch();
    for (int i = 0; i < 64 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
    if (g_calls.fade_left > 0) --g_calls.fade_left;
  }
  // Frames of the title's loop until its state is s (at most limit); false when it is not.
  static bool run_until_state(uint8_t s, int limit = 200) {
    for (int f = 0; f < limit; ++f) {
      frame();
      if (g_title.state == s) return true;
    }
    return false;
  }
  void write_title_file(const fixture::Bytes& b) {
    std::string name = FileNameTableEntry(6);
    for (char& c : name)
      if (c == '\\') c = '/';
    written_ = test::program_startup().image / name;
    std::filesystem::create_directories(written_.parent_path());
    std::ofstream(written_, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }

  TitleLink program_link_;
  uint32_t flags_ = 0;
  GameSettings settings_;
  uint8_t saved_game_ = 0;
  uint32_t top_ = 0;
  std::filesystem::path written_;
};

TEST_F(Title, NormalStartPlaysTheLogoThenOpensTheMenuWithFreshNewGameOptions) {
  state_word_0() &= ~kExtraMode;
  const uint8_t chosen[5] = {3, 1, 1, 3, 2};
  std::copy(chosen, chosen + 5, g_Settings.new_game_options);
  g_Settings.start_kind = 1;
  g_TitleSaveNeeded = 1;
  task_start(0, title_entry);
  ASSERT_TRUE(run_until_state(kTitleMenu));
  EXPECT_EQ(g_rec.states, (std::vector<uint8_t>{kTitleSetup, kTitleLogo}));
  EXPECT_EQ(g_calls.movies, std::vector<int32_t>{19});
  EXPECT_NE(state_word_0() & 0x40000, 0u);
  const uint8_t fresh[5] = {0, 0, 0, 1, 0};
  EXPECT_TRUE(std::equal(fresh, fresh + 5, g_Settings.new_game_options));
  EXPECT_EQ(g_Settings.start_kind, 0);
  EXPECT_EQ(g_TitleSaveNeeded, 0);
  EXPECT_EQ(g_title.last_entry, 4);
  // Without a title file there is no picture set, and the menu runs all the same.
  EXPECT_EQ(g_title.title_set, nullptr);
}

TEST_F(Title, AfterAnExtraModeTheExtrasScreenOpensOnThatModesRow) {
  struct Case {
    uint8_t start_request;
    bool ranking_unlocked;
    int32_t row;
  } cases[] = {
      {2, false, 3}, {3, false, 1}, {4, true, 2}, {4, false, 0}, {5, false, 4}, {0, true, 0},
  };
  for (const Case& c : cases) {
    g_rec = Recorder{};
    g_calls = test::TitleCalls{};
    g_title = TitleRecord{};
    state_word_0() |= kExtraMode;
    g_Settings.start_kind = c.start_request;
    g_Settings.unlock = c.ranking_unlocked ? 0x40000000u : 0u;
    g_Settings.new_game_options[3] = 3;  // difficulty
    task_start(0, title_entry);
    ASSERT_TRUE(run_until_state(kTitleExtras)) << int(c.start_request);
    EXPECT_EQ(g_title.extras_row, c.row) << int(c.start_request) << c.ranking_unlocked;
    EXPECT_EQ(g_title.cursor, 3);
    EXPECT_TRUE(g_calls.movies.empty());
    EXPECT_EQ(g_Settings.start_kind, 0);
    EXPECT_EQ(g_title.opt_difficulty, 3);  // the options are kept, not reset
  }
}

TEST_F(Title, NewGameFromTheMenuEndsTheLoopAndTheTaskBecomesTheGame) {
  state_word_0() &= ~kExtraMode;
  g_SaveLoad.saved_game = 0;
  g_Settings.game_over_count = 2;
  g_Settings.start_kind = 3;
  // START held at the prompt, confirm on the new-game entry.
  g_Pad.views[0].buttons = 0x8;
  g_Pad.views[0].game_pressed = 0x1;
  task_start(0, title_task);
  int f = 0;
  for (; f < 400 && g_rec.game_passes == 0; ++f) frame();
  ASSERT_GT(g_rec.game_passes, 0);
  EXPECT_EQ(g_TaskManager.slots[0].entry, game_entry);
  EXPECT_EQ(g_calls.movies, std::vector<int32_t>{19});
  EXPECT_EQ(g_Settings.start_kind, 0);
  EXPECT_EQ(g_Settings.game_over_count, 0);  // the short-play counter
  // The confirm's 64-frame fade passed before the game began.
  EXPECT_GT(f, 64 + 18);
}

TEST_F(Title, NewGameOptionsTravelAsStoredCostumeCodes) {
  struct Case {
    uint8_t stored;
    int32_t index;
  } cases[] = {{0, 0}, {3, 1}, {2, 2}};
  for (const Case& c : cases) {
    g_Settings.new_game_options[0] = c.stored;
    TitleRecord t;
    extras_options_load(&t);
    EXPECT_EQ(t.opt_costume0, c.index) << int(c.stored);
    EXPECT_NE(state_word_0() & kExtraMode, 0u);
    g_Settings.new_game_options[0] = 0xff;
    extras_options_store(&t);
    EXPECT_EQ(g_Settings.new_game_options[0], c.stored);
  }
  // A cancelled extras menu keeps the profile as it was.
  TitleRecord t;
  extras_options_load(&t);
  t.opt_difficulty = 0;
  t.cancelled = 1;
  g_Settings.new_game_options[3] = 2;
  extras_return_to_title(&t);
  EXPECT_EQ(g_Settings.new_game_options[3], 2);
  EXPECT_EQ(t.cancelled, 0);
  EXPECT_EQ(state_word_0() & kExtraMode, 0u);
  EXPECT_EQ(t.bar_level, 128);
}

TEST_F(Title, TitleFileOfMoreChunksThanTheTablesLoadsWholeAndReportsOnce) {
  std::vector<fixture::Chunk> chunks;
  for (uint32_t i = 0; i < 40; ++i)
    chunks.push_back({.type = 28, .id = i, .bytes = fixture::Bytes(32, uint8_t(i))});
  write_title_file(fixture::link_container(chunks));
  test::BoxRecorder boxes;
  state_word_0() &= ~kExtraMode;
  task_start(0, title_entry);
  ASSERT_TRUE(run_until_state(kTitleLogo));
  EXPECT_EQ(g_rec.registered, 40);
  EXPECT_EQ(g_TitleChunks.count, kTitleChunks);
  EXPECT_EQ(g_TitleChunks.address, g_title.chunk_addr);
  EXPECT_NE(g_title.chunk_addr[kTitleChunks - 1], 0u);
  EXPECT_EQ(g_title.chunk_addr[1], g_title.chunk_addr[0] + 32);
  EXPECT_EQ(g_TitleChunks.size[kTitleChunks - 1], 32u);
  EXPECT_EQ(boxes.reports(kTitleModule, kTitleLineChunksFull), 1u);
}

}  // namespace
