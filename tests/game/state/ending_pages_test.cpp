// The epilogue's page routines: their frame counts, the scroll pacing and the skip.
#include <gtest/gtest.h>

#include <cstring>

#include "base/heap.h"
#include "class/c_pad.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/state/ending_pages.h"
#include "game/state/state_words.h"

namespace {

// One packed block: the "ZRB" header and a stream of eight literal zero bytes.
constexpr uint8_t kPacked[] = {'Z', 'R', 'B', '0',  25, 0, 0, 0, 8, 0, 0, 0, 0,
                               0,   0,   0,   0xff, 0,  0, 0, 0, 0, 0, 0, 0};

EndingWork* fresh() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_Pad = PadSystem{};
  EXPECT_TRUE(sys_static_blocks_init());
  heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  progress_init();
  game_record_init();
  fade_init();
  auto* w =
      static_cast<EndingWork*>(heap_alloc(g_System.system_heap.get(), sizeof(EndingWork), 16));
  *w = EndingWork{};
  auto* block = static_cast<uint8_t*>(heap_alloc(g_System.system_heap.get(), sizeof(kPacked), 16));
  std::memcpy(block, kPacked, sizeof(kPacked));
  w->chunk_count = 80;
  for (uint32_t i = 0; i < w->chunk_count; ++i) {
    w->addresses[i] = emu::to_addr(block);
    w->sizes[i] = sizeof(kPacked);
  }
  game_over_work().ending_work = emu::to_addr(w);
  return w;
}

// Frames until the routine answers done (the answering call counted), or -1.
template <typename F>
int frames_until_done(F step, int limit = 20000) {
  for (int f = 1; f <= limit; ++f)
    if (step() == 1) return f;
  return -1;
}

TEST(EndingPictures, RunForTheirExactFrameCounts) {
  struct Case {
    int32_t n, first;
    int32_t missing;  // a chunk the file did not bring, or -1
    int frames;
    uint32_t first_fade;
  } cases[] = {
      {1, 1, -1, 45 + 150 + 45 + 30, 45},
      {2, 1, -1, (45 + 150 + 45 + 60) + (45 + 150 + 45 + 30), 45},
      // Chunk 9 holds longer; chunk 10 holds longer still with slower fades.
      {2, 9, -1, (45 + 210 + 45 + 60) + (105 + 270 + 105 + 30), 45},
      {1, 10, -1, 105 + 270 + 105 + 30, 105},
      // A missing picture is passed over without its frames.
      {2, 1, 1, 45 + 150 + 45 + 30, 45},
  };
  for (const Case& c : cases) {
    EndingWork* w = fresh();
    if (c.missing >= 0) w->addresses[c.missing] = 0;
    ASSERT_EQ(ending_picture_pages(c.n, c.first), 0);
    EXPECT_EQ(screen_fade()->duration, c.first_fade) << c.first;
    EXPECT_EQ(screen_fade()->direction, kFadeDirIn);
    const int rest = frames_until_done([&] { return ending_picture_pages(c.n, c.first); });
    EXPECT_EQ(rest + 1, c.frames) << c.n << " from " << c.first;
    EXPECT_EQ(game_record().third_counter, 0);  // ready for the next run
    EXPECT_EQ(w->run.page, 0);
  }
}

TEST(EndingScroll, PagesMoveOnByTheScrolledPixels) {
  struct Case {
    int32_t n;
    bool fast;
    int frames;
  } cases[] = {
      // 40 pixels at 336 sub-units a frame: 31 frames, then the 96-frame wait.
      {1, false, 31 + 96},
      // 512 + 40 pixels: 421 frames.
      {2, false, 421 + 96},
      {2, true, 340 + 96},
  };
  for (const Case& c : cases) {
    EndingWork* w = fresh();
    if (c.fast) state_word_0() |= kS0FastPages;
    const int frames = frames_until_done([&] { return ending_scroll_pages(c.n, 11); });
    EXPECT_EQ(frames, c.frames) << c.n << c.fast;
    EXPECT_EQ(w->run.scroll, 0);
  }
}

TEST(EndingScroll, TheNextPageComesAfter512Pixels) {
  EndingWork* w = fresh();
  for (int f = 0; f < 390; ++f) ASSERT_EQ(ending_scroll_pages(3, 11), 0);
  EXPECT_EQ(w->run.page, 0);  // 390 * 336 < 512 * 256
  ending_scroll_pages(3, 11);
  EXPECT_EQ(w->run.page, 1);
  EXPECT_EQ(w->run.scroll, 391 * 336);
}

// The skip button ends a run with a fade-out, only once flag 438 was ever set.
TEST(EndingPages, TheSkipNeedsFlag438EverSet) {
  struct Case {
    bool seen, button, scroll;
    int frames;
  } cases[] = {
      {false, true, false, 45 + 150 + 45 + 30},
      {true, false, false, 45 + 150 + 45 + 30},
      {true, true, false, 10 + 45},
      {false, true, true, 31 + 96},
      {true, true, true, 10 + 45},
  };
  for (const Case& c : cases) {
    EndingWork* w = fresh();
    if (c.seen) {
      game_flag_set(438);
      game_flag_take_ever_copy();
      game_flag_clear(438);
    }
    auto step = [&] { return c.scroll ? ending_scroll_pages(1, 11) : ending_picture_pages(1, 1); };
    for (int f = 0; f < 10; ++f) ASSERT_EQ(step(), 0);
    if (c.button) g_Pad.views[0].buttons = 0x8;
    const int rest = frames_until_done(step);
    EXPECT_EQ(10 + rest, c.frames) << c.seen << c.button << c.scroll;
    EXPECT_EQ(w->skip, uint32_t(c.seen && c.button));
    if (w->skip) EXPECT_EQ(screen_fade()->direction, kFadeDirOut);
  }
}

}  // namespace
