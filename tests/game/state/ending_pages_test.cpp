// The epilogue's page routines: their frame counts, the scroll pacing and the skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/heap.h"
#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/state/ending_pages.h"
#include "game/flow/state_words.h"

namespace {

// A page: one 8-bit texture 16 wide and 512 high with its palette.
fixture::Bytes page_set(uint32_t seed = 1) {
  return fixture::texture_set(
      {.textures = {{.width_log2 = 4, .height_log2 = 9, .format = 19, .palettes = 1}},
       .seed = seed});
}

void vram_layout() {
  vram_init();
  ASSERT_NE(vram_manager(), nullptr);
  vram_clut_area_define(1, 0xf80, 0x180);
  vram_tex_area_define(1, 0x2480, 0x1b80, 1);
}

// Chunk `chunk` of the work record is a copy of bytes in the system heap.
void put_chunk(EndingWork* w, uint32_t chunk, const fixture::Bytes& bytes) {
  auto* at =
      static_cast<uint8_t*>(heap_alloc(g_System.system_heap.get(), uint32_t(bytes.size()), 16));
  ASSERT_NE(at, nullptr);
  std::memcpy(at, bytes.data(), bytes.size());
  w->addresses[chunk] = emu::to_addr(at);
  w->sizes[chunk] = uint32_t(bytes.size());
}

// A work record whose 80 chunks are one packed page (or the page as the loader unpacked it).
EndingWork* fresh(bool packed = true) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_Pad = PadSystem{};
  EXPECT_TRUE(sys_static_blocks_init());
  sys_arena_select();
  ot_begin_frame(0);
  heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  progress_init();
  game_record_init();
  fade_init();
  vram_layout();
  auto* w =
      static_cast<EndingWork*>(heap_alloc(g_System.system_heap.get(), sizeof(EndingWork), 16));
  *w = EndingWork{};
  put_chunk(w, 0, packed ? fixture::packed_block(page_set()) : page_set());
  w->chunk_count = 80;
  for (uint32_t i = 1; i < w->chunk_count; ++i) {
    w->addresses[i] = w->addresses[0];
    w->sizes[i] = w->sizes[0];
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
    if (w->skip) {
      EXPECT_EQ(screen_fade()->direction, kFadeDirOut);
    }
  }
}

uint32_t w32(const uint8_t* r, int at) {
  uint32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}
uint16_t w16(const uint8_t* r, int at) {
  uint16_t v;
  std::memcpy(&v, r + at, 2);
  return v;
}

// Records of a bucket of the 2D overlay list in drawing order.
std::vector<const uint8_t*> bucket(uint32_t n) {
  const PrimList& l = g_PrimLists[kPrimListOverlay];
  std::vector<const uint8_t*> out;
  uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
  const uint32_t next_bucket = l.current + 4 * (n + 1);
  while (link && link != next_bucket) {
    const auto* r = emu::to_ptr<uint8_t>(link);
    out.push_back(r);
    link = w32(r, 0) & 0x7fffffff;
  }
  return out;
}

// One frame as the system frame runs it around the game: the lists emptied, the routine, then
// the screen fade's fill.
template <typename F>
int32_t frame(F routine) {
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  sys_arena_select();
  const int32_t done = routine();
  fade_draw();
  return done;
}

// The cover the screen fade puts over everything this frame (0 = none).
uint32_t cover_alpha() {
  const auto fills = bucket(7);
  return fills.empty() ? 0 : w32(fills.front(), 12) >> 24;
}

// A page sprite as queued: screen rectangle in 2D units, the texture row it starts at and the
// texture set it shows.
struct Seen {
  uint32_t textures;
  int32_t x, y, w, h;
  int32_t v;
};
Seen seen(const uint8_t* r) {
  const int32_t gx = int32_t(w32(r, 32) & 0xffff), gy = int32_t(w32(r, 32) >> 16);
  return {w32(r, 16),
          (gx - 0x7000) / 16,
          (gy - 0x7900) / 8,
          int32_t(w16(r, 40)) / 16,
          int32_t(w16(r, 42)) / 16,
          int32_t(w32(r, 24) >> 16) / 16};
}

uint32_t texture_of(uint32_t chunk) { return emu::to_addr(vram_find_texture(1, chunk)); }

// The picture is queued opaque and centred, cut to the screen (a 512-high page loses 32 rows at
// the top and the bottom), on every frame it shows; its fades are the screen fade's cover.
TEST(EndingPictures, ThePictureIsDrawnUnderTheFadesCover) {
  struct Row {
    int frame;
    bool sprite;
    uint32_t cover;
  } rows[] = {
      {1, true, 44 * 128 / 45},  // the fade-in's first frame
      {45, true, 0},             // its last
      {100, true, 0},            // holding
      {195, true, 128 - 44 * 128 / 45},
      {239, true, 128},  // covered on the fade-out's last frame
      {240, false, 128},
  };
  fresh();
  int f = 0;
  for (const Row& row : rows) {
    while (f < row.frame) {
      ++f;
      ASSERT_EQ(frame([] { return ending_picture_pages(1, 1); }), 0);
    }
    SCOPED_TRACE(row.frame);
    EXPECT_EQ(cover_alpha(), row.cover);
    const auto sprites = bucket(3);
    ASSERT_EQ(sprites.size(), row.sprite ? 1u : 0u);
    if (!row.sprite) continue;
    const uint8_t* r = sprites.front();
    EXPECT_EQ(prim_kind(w32(r, 4)), 8u);
    EXPECT_EQ(w32(r, 4) & 0x40, 0u);  // not blended
    EXPECT_EQ(w32(r, 8), 0x80808080u);
    const Seen s = seen(r);
    EXPECT_EQ(s.textures, texture_of(1));
    EXPECT_NE(s.textures, 0u);
    EXPECT_EQ(s.x, 248);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.w, 16);
    EXPECT_EQ(s.h, 448);
    EXPECT_EQ(s.v, 32);
    EXPECT_EQ(w32(r, 28), uint32_t(16 * 16) | uint32_t(480 * 16) << 16);  // one texel a unit
  }
}

// A page is shown whether the loader left its chunk packed or unpacked it; a chunk whose set's
// data reaches past its bytes is passed over without frames.
TEST(EndingPictures, PackedRawAndBadChunks) {
  fixture::Bytes bad = page_set();
  bad.resize(bad.size() - 2048);  // the palette and the image's end are cut off
  struct Case {
    const char* what;
    bool packed;
    const fixture::Bytes* replace;
    int frames;
  } cases[] = {
      {"packed", true, nullptr, 270}, {"raw", false, nullptr, 270}, {"bad set", false, &bad, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingWork* w = fresh(c.packed);
    if (c.replace) put_chunk(w, 1, *c.replace);
    const int frames =
        frames_until_done([] { return frame([] { return ending_picture_pages(1, 1); }); });
    EXPECT_EQ(frames, c.frames);
    if (c.frames > 1) {
      fresh(c.packed);
      frame([] { return ending_picture_pages(1, 1); });
      EXPECT_EQ(bucket(3).size(), 1u);
    }
  }
}

// Pages 512 high follow each other: the page on screen scrolls up out of the top while the next
// one comes up behind it, both cut to the screen, with the black borders over them.
TEST(EndingScroll, TwoPagesShowBetweenTheBorders) {
  struct Row {
    int frame;
    std::vector<std::pair<uint32_t, Seen>> sprites;  // chunk and what it shows
  } rows[] = {
      // 100 x 336 sub-units: 131 pixels up.
      {100, {{11, {0, 248, 0, 16, 381, 131}}, {12, {0, 248, 381, 16, 67, 0}}}},
      // 391 x 336 passes 512 pixels: the second page is the one on screen, the third is below it.
      {391, {{12, {0, 248, 0, 16, 448, 1}}}},
  };
  fresh();
  fade_out(0, 0, 0, 0, -1);  // as the pictures before them leave it
  int f = 0;
  for (const Row& row : rows) {
    while (f < row.frame) {
      ++f;
      ASSERT_EQ(frame([] { return ending_scroll_pages(3, 11); }), 0);
    }
    SCOPED_TRACE(row.frame);
    EXPECT_EQ(cover_alpha(), 0u);  // the pictures left the screen covered; the pages lift it
    auto sprites = bucket(3);
    ASSERT_EQ(sprites.size(), row.sprites.size());
    for (const auto& [chunk, want] : row.sprites) {
      const uint32_t t = texture_of(chunk);
      ASSERT_NE(t, 0u) << chunk;
      bool found = false;
      for (const uint8_t* r : sprites) {
        const Seen s = seen(r);
        if (s.textures != t) continue;
        found = true;
        EXPECT_EQ(s.x, want.x);
        EXPECT_EQ(s.y, want.y);
        EXPECT_EQ(s.h, want.h);
        EXPECT_EQ(s.v, want.v);
      }
      EXPECT_TRUE(found) << chunk;
    }
    const auto borders = bucket(5);
    ASSERT_EQ(borders.size(), 2u);
    std::vector<std::pair<int32_t, int32_t>> bands;  // first half line, half lines
    for (const uint8_t* r : borders) {
      EXPECT_EQ(prim_kind(w32(r, 4)), 6u);
      EXPECT_EQ(w32(r, 8) & 0xffffff, 0u);  // black
      EXPECT_EQ(w32(r, 16) & 0xffff, 0x7000u);
      EXPECT_EQ(w16(r, 24), 512 * 16);
      bands.emplace_back((int32_t(w32(r, 16) >> 16) - 0x7900) / 8, w16(r, 26) / 16);
    }
    std::sort(bands.begin(), bands.end());
    EXPECT_EQ(bands[0], std::make_pair(0, 32));
    EXPECT_EQ(bands[1], std::make_pair(416, 32));
  }
  EXPECT_NE(texture_of(13), 0u);  // the third page is ready below the second
  // The run leaves the screen covered for what follows.
  ASSERT_GT(frames_until_done([] { return frame([] { return ending_scroll_pages(3, 11); }); }), 0);
  EXPECT_EQ(cover_alpha(), 128u);
}

}  // namespace
