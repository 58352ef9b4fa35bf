// A headless run on synthetic data: a test title task starts a new game, the game reaches its
// in-area frame, changes area and back, and ends through the end of game to the title task. And
// an area whose data file is missing still starts, without its chunks, with the loader's report.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/heap.h"
#include "box_recorder.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/area_control/area_control.h"
#include "game/camera/camera_controller.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/save_load.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"
#include "game/flow/state_words.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"

namespace {
namespace fs = std::filesystem;

constexpr uint16_t kFirstArea = 0x209;
constexpr uint16_t kSecondArea = 0x208;

int g_title_passes = 0;
bool g_start_game = false;

// The title task as the game sees it: on a start it hands the root task to the game.
void test_title_task(void*) {
  for (;;) {
    ++g_title_passes;
    if (g_start_game) {
      g_start_game = false;
      g_Settings.start_kind = 0;
      task_exec(game_main_loop);
    }
    task_sleep(1);
  }
}

void exit_entry(void*) { task_exit(); }

class GameRun : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VDR3_DATA", dir_.c_str(), 1);
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    g_Settings = GameSettings{};
    g_SaveLoad = SaveLoadRecord{};
    g_Loader.read_buffer[0] = g_Loader.read_buffer[1] = 0;
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    g_System.resident_top = kWorkMemoryBase;
    loader_init();
    loader_cache_build();
    ASSERT_TRUE(res_init());
    progress_init();
    game_record_init();
    asset_init();
    vram_init();
    task_init();
    g_title_passes = 0;
    g_start_game = false;
    game_set_title_entry(test_title_task);
  }
  void TearDown() override {
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
    task_dispatch();
    task_init();
    game_set_title_entry(nullptr);
    AdxfCloseOpenHandles();
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  void write(int32_t id, const fixture::Bytes& b) {
    fs::path p = dir_;
    std::string name = FileNameTableEntry(id);
    for (char& c : name)
      if (c == '\\') c = '/';
    p /= name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // An area's data file of empty event blocks: nothing in it builds anything.
  void write_area(uint16_t area) {
    const int32_t id = res_area_file_id(area);
    ASSERT_NE(id, 0) << std::hex << area;
    write(id, fixture::link_container({{.type = 28, .id = 0, .bytes = fixture::Bytes(16)},
                                       {.type = 37, .id = 0, .bytes = fixture::Bytes(16)}}));
  }
  // One frame: the tasks, then the loader's service on the main thread.
  static void frame() {
    task_dispatch();
    for (int i = 0; i < 64 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
  }
  // Frames until the game is in state s (at most limit); the frames it took, or -1.
  static int frames_until_state(uint8_t s, int limit) {
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (game_record().state == s) return f;
    }
    return -1;
  }
  fs::path dir_;
};

TEST_F(GameRun, NewGameChangesAreaAndBackThenEndsAtTheTitleTask) {
  write(995, fixture::link_container({}));  // the resident start-up data: empty
  write_area(kFirstArea);
  write_area(kSecondArea);
  task_start(0, test_title_task);
  frame();
  ASSERT_EQ(g_title_passes, 1);
  g_start_game = true;
  // Start, then seven load steps at least.
  const int to_area = frames_until_state(kGameStateInArea, 60);
  ASSERT_GT(to_area, 0);
  EXPECT_GE(to_area, 8);
  EXPECT_EQ(g_AreaState.area, kFirstArea);
  EXPECT_EQ(g_AreaState.door, 0);
  EXPECT_TRUE(state_word_0() & kS0GameRunning);
  EXPECT_EQ(progress().e_block_count, 1);  // the area's chunks reached their owner
  EXPECT_EQ(cam_game_controller(), &game_record().camera_controller);
  const int passes_before = g_title_passes;

  frame();
  frame();
  EXPECT_EQ(game_record().play_time, 2u);

  // The area change as the change mode will make it: next area and door, commit, state 3.
  for (uint16_t next : {kSecondArea, kFirstArea}) {
    g_AreaState.next_area = next;
    g_AreaState.next_door = 1;
    area_commit_change(&g_AreaState);
    game_record().state = kGameStateAreaExit;
    ASSERT_GT(frames_until_state(kGameStateAreaLoad, 2), 0);
    ASSERT_GT(frames_until_state(kGameStateInArea, 60), 0) << std::hex << next;
    EXPECT_EQ(g_AreaState.area, next);
    EXPECT_EQ(g_AreaState.prev_area, next == kSecondArea ? kFirstArea : kSecondArea);
    EXPECT_EQ(g_AreaState.door, 1);
  }

  // The pause menu's quit: the end of game, then the title task again.
  game_record().flag_word |= kFlagEndOfGame;
  ASSERT_GT(frames_until_state(kGameStateEnd, 2), 0);
  for (int f = 0; f < 10 && g_title_passes == passes_before; ++f) frame();
  EXPECT_EQ(g_title_passes, passes_before + 1);
  EXPECT_FALSE(state_word_0() & kS0GameRunning);
  frame();
  EXPECT_EQ(g_title_passes, passes_before + 2);  // the title task keeps the root task
}

TEST_F(GameRun, AnAreaWhoseFileIsMissingStartsWithoutItsChunks) {
  write_area(kFirstArea);  // the second area's file is not there
  task_start(0, game_main_loop);
  ASSERT_GT(frames_until_state(kGameStateInArea, 60), 0);
  ASSERT_EQ(progress().e_block_count, 1);  // the first area's block
  test::BoxRecorder boxes;
  g_AreaState.next_area = kSecondArea;
  g_AreaState.next_door = 0;
  area_commit_change(&g_AreaState);
  game_record().state = kGameStateAreaExit;
  ASSERT_GT(frames_until_state(kGameStateInArea, 60), 0);
  EXPECT_EQ(g_AreaState.area, kSecondArea);
  // The request emptied the first area's slots and no chunk of the second arrived.
  EXPECT_EQ(progress().e_block_count, 0);
  EXPECT_EQ(progress().e_blocks[0], 0u);
  bool reported = false;
  for (const test::Box& b : boxes.boxes())
    reported |= b.text.find("cannot open") != std::string::npos;
  EXPECT_TRUE(reported);
  frame();
  EXPECT_EQ(game_record().state, kGameStateInArea);  // the area runs on
}

}  // namespace
