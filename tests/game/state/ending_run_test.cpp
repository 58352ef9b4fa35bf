// The whole ending on a synthetic epilogue file: from the end of game through the pictures, the
// scrolling pages, the results and the title save screen to the title task, frame by frame.
#include <gtest/gtest.h>

#include "game/sound/sound_services.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/heap.h"
#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/state/ending_pages.h"
#include "game/state/game_state.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"

namespace {
namespace fs = std::filesystem;

constexpr int32_t kEndingFile = 41;
constexpr uint32_t kChunks = 74;  // the pages are chunks 1-73

int g_title_passes = 0;
void test_title_task(void*) {
  for (;;) {
    ++g_title_passes;
    task_sleep(1);
  }
}
void end_of_game_task(void*) {
  game_record().state = kGameStateEnd;
  game_record().step = 0;
  game_record().ending_requested = 1;
  for (;;) {
    game_state_pass();
    task_sleep(1);
  }
}
void exit_entry(void*) { task_exit(); }

uint32_t overlay_bucket_size(uint32_t n) {
  const PrimList& l = g_PrimLists[kPrimListOverlay];
  uint32_t link = emu::to_ptr<uint32_t>(l.current)[n], count = 0;
  while (link && link != l.current + 4 * (n + 1)) {
    ++count;
    link = *emu::to_ptr<uint32_t>(link) & 0x7fffffff;
  }
  return count;
}

class EndingRun : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_ending_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VDR3_DATA", dir_.c_str(), 1);
    // The title save screen after the results writes to a card folder of the test's own.
    setenv("VDR3_SAVE", (dir_ / "card").c_str(), 1);
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_Settings = GameSettings{};
    g_Pad = PadSystem{};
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
    fade_init();
    mc_init();
    vram_init();
    vram_clut_area_define(1, 0xf80, 0x180);
    vram_tex_area_define(1, 0x2480, 0x1b80, 1);
    task_init();
    g_title_passes = 0;
    game_set_title_entry(test_title_task);
  }
  void TearDown() override {
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
    task_dispatch();
    task_init();
    game_set_title_entry(nullptr);
    AdxfCloseOpenHandles();
    unsetenv("VDR3_DATA");
    unsetenv("VDR3_SAVE");
    fs::remove_all(dir_);
  }
  void write_ending_file() {
    std::vector<fixture::Chunk> chunks;
    for (uint32_t i = 0; i < kChunks; ++i) {
      const fixture::Bytes set = fixture::texture_set(
          {.textures = {{.width_log2 = 4, .height_log2 = 9, .format = 19, .palettes = 1}},
           .seed = i + 1});
      // Packed inside a packed entry: the loader unpacks the outer block, the pages the inner.
      chunks.push_back(
          {.type = 128, .id = i, .bytes = fixture::packed_block(fixture::packed_block(set))});
    }
    fs::path p = dir_;
    std::string name = FileNameTableEntry(kEndingFile);
    for (char& c : name)
      if (c == '\\') c = '/';
    p /= name;
    fs::create_directories(p.parent_path());
    const fixture::Bytes b = fixture::link_container(chunks);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // One frame: the lists emptied and the arena chosen, the tasks, the loader's service and the
  // screen fade, as the system frame runs them. Counts the frames with pages and borders queued.
  void frame() {
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    sys_arena_select();
    task_dispatch();
    bgm_channel_update();  // the system frame's music service
    for (int i = 0; i < 64 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
    fade_draw();
    if (game_record().state == kGameStateEnding) {
      page_frames_ += overlay_bucket_size(3) > 0;
      border_frames_ += overlay_bucket_size(5) == 2;
    }
  }
  // The results screen and the title save screen wait for the player: confirm held until the
  // title task has the slot; false when it never gets there.
  bool results_and_save_with_confirm() {
    g_Pad.views[0].game_pressed = 0x1;
    for (int f = 0; g_title_passes == 0 && f < 20000; ++f) frame();
    g_Pad.views[0].game_pressed = 0;
    return g_title_passes != 0;
  }
  fs::path dir_;
  int page_frames_ = 0, border_frames_ = 0;
};

// The results screen is ending step 3; the frames from it to the title task are not counted.
constexpr uint8_t kResultsStep = 3;
constexpr int kResultsAndSaveFrames = 3;

// Frames of the page runs: a picture fades in 45, holds 150 (chunk 9: 210; chunk 10: 270 with
// fades of 105), fades out 45 and waits 60 (30 after the last); scrolling pages move 336
// sub-units a frame over 512 pixels each (40 for the last), then wait 96.
int picture_frames(int n, int first) {
  int f = 0;
  for (int c = first; c < first + n; ++c) {
    const int fade = c == 10 ? 105 : 45, hold = c == 10 ? 270 : c == 9 ? 210 : 150;
    f += fade + hold + fade + (c + 1 < first + n ? 60 : 30);
  }
  return f;
}
int scroll_frames(int n) { return ((n - 1) * 512 + 40) * 256 / 336 + 1 + 96; }
// A movie without its file still takes this many frames to start, find nothing and close.
constexpr int kMovieFrames = 5;
// The movie's start waits for the ending music to fade out: from 0 to below -500 at 5 a frame.
constexpr int kMusicFadeFrames = 101;

TEST_F(EndingRun, TheEndingRunsItsPagesThenHandsTheTaskToTheTitle) {
  write_ending_file();
  // Shown: each picture but its fade-out's last frame; the scrolling pages but the wait's last.
  const int pictures_shown = 8 * 239 + (45 + 210 + 44) + (105 + 270 + 104);
  const int scroll_shown = scroll_frames(51) - 1 + scroll_frames(12) - 1;
  // Two frames for the work record, the file and the music; then the four page runs, the wait
  // of 120 after a pass that sets it, the epilogue's end, the results and title save steps, and
  // the frame in which the title task takes over.
  // The epilogue movie has no file here; its play still takes kMovieFrames.
  const int expected = 2 + picture_frames(8, 1) + scroll_frames(51) + picture_frames(2, 9) +
                       scroll_frames(12) + 1 + 120 + 1 + 3 + 1 + kMovieFrames + kMusicFadeFrames;
  EXPECT_EQ(expected, 27524);
  task_start(0, end_of_game_task);
  int f = 0;
  while (game_record().state != kGameStateEnding && f < 10) {
    frame();
    ++f;
  }
  ASSERT_EQ(game_record().state, kGameStateEnding);
  int ending = 0;
  uint32_t text_chunk = 0;
  while (game_record().step != kResultsStep && ending < 40000) {
    frame();
    ++ending;
    if (const EndingWork* w = ending_work(); w && w->chunk_count > 62)
      text_chunk = w->addresses[62];
  }
  EXPECT_EQ(ending, expected - kResultsAndSaveFrames);
  EXPECT_EQ(page_frames_, pictures_shown + scroll_shown);
  EXPECT_EQ(border_frames_, scroll_shown);
  ASSERT_TRUE(results_and_save_with_confirm());
  EXPECT_TRUE(game_flag_test(438));
  // Chunk 62 stays behind the epilogue as the text bank.
  ASSERT_NE(text_chunk, 0u);
  EXPECT_EQ(g_Resource.slots[kSlot30], text_chunk);
}

// Once the ending has been seen, the skip button ends the first pictures at once and the
// epilogue jumps to its end.
TEST_F(EndingRun, TheSkipEndsTheEpilogueOnceItWasSeen) {
  write_ending_file();
  game_flag_set(438);
  game_flag_take_ever_copy();
  game_flag_clear(438);
  g_Pad.views[0].buttons = 0x8;
  task_start(0, end_of_game_task);
  for (int f = 0; game_record().state != kGameStateEnding && f < 10; ++f) frame();
  ASSERT_EQ(game_record().state, kGameStateEnding);
  int ending = 0;
  while (game_record().step != kResultsStep && ending < 40000) {
    frame();
    ++ending;
  }
  // The work record and the file, the music, the pictures' skip, the wait, the epilogue's end,
  // the music's fade, the movie, three steps to the title save screen and the title task's frame.
  EXPECT_EQ(ending, 9 + kMovieFrames + kMusicFadeFrames - kResultsAndSaveFrames);
  EXPECT_EQ(page_frames_, 0);
  g_Pad.views[0].buttons = 0;
  ASSERT_TRUE(results_and_save_with_confirm());
}

}  // namespace
