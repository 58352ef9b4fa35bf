/*
 * Checks the screen fade by drawing it frame by frame and reading back what lands in the overlay
 * primitive list. Each test asks for a fade out, a fade in or a hold, then calls frame(), which
 * empties the list, draws once and returns the alpha found there. Every draw also advances the
 * count, so the number and order of the frame() calls are part of what is tested. The fade record
 * and its two packets live in console memory, which has to be cleared and set up before fade_init
 * makes them.
 */
#include "game/flow/fade.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr uint32_t kFadeBucket = 7;

class FadeTest : public ::testing::Test {
 protected:
  // fade_init comes last because the record is carved from the static region that mem_clear_all
  // empties.
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    fade_init();
    ASSERT_NE(screen_fade(), nullptr);
  }
  static uint32_t w32(const void* r, int at) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(r) + at, 4);
    return v;
  }
  static uint64_t u64_at(uint32_t addr) {
    uint64_t v;
    std::memcpy(&v, emu::to_ptr<uint8_t>(addr), 8);
    return v;
  }
  // Records of bucket n of layer 15's list, in drawing order.
  static std::vector<const uint8_t*> bucket(uint32_t n) {
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    std::vector<const uint8_t*> out;
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    // A bucket's chain ends at the next bucket's own entry, so that address marks the end; for
    // bucket 7 it is 32 bytes past the start of the table.
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link);
      out.push_back(r);
      // The packets carry 0x80000000 in their tag beside the link, so the top bit is masked off to
      // get an address.
      link = w32(r, 0) & 0x7fffffff;
    }
    return out;
  }
  // One frame: a fresh list, then the fade's draw. The alpha drawn, 0 when nothing was.
  static uint32_t frame() {
    // Without the clear, the fill of the frame before would still be linked and the count of one
    // below would fail.
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    fade_draw();
    std::vector<const uint8_t*> fill = bucket(kFadeBucket);
    if (fill.empty()) return 0;
    EXPECT_EQ(fill.size(), 1u);
    // The second word of the packet body holds the colour, with alpha in its top byte.
    const uint32_t alpha = w32(fill[0], 8) >> 24;
    EXPECT_EQ(fill[0][15], alpha) << "the blend's FIX byte carries the alpha";
    return alpha;
  }
  // Red is the lowest byte, so 0x10, 0x20, 0x30 reads as 0x302010.
  static uint32_t drawn_rgb() {
    return screen_fade()->packets[g_System.buffer_index & 1].colour & 0xffffff;
  }
};

TEST_F(FadeTest, InitSetsThePacketsUpWithNothingRunning) {
  const ScreenFade* f = screen_fade();
  for (const FadePacket& p : f->packets) {
    EXPECT_EQ(p.tag, 0x80000000u);
    EXPECT_EQ(p.prim, 0x181b2046u);
    EXPECT_EQ(p.xy0, 0x79007000u);
    EXPECT_EQ(p.size, 0x1c002000u);
    EXPECT_EQ(p.depth0, 0xfffdu);
    EXPECT_EQ(p.depth1, 0xfffdu);
  }
  EXPECT_EQ(f->colour, 0x80000000u);
  EXPECT_EQ(fade_busy(), 0u);
  EXPECT_EQ(frame(), 0u);
}

TEST_F(FadeTest, FadeOutOfZeroFramesCoversAtOnceAndStaysUntilAFadeInOfZero) {
  fade_out(0, 0, 0, 0, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), 128u) << "frame " << i;
  // A covered screen counts as busy even with no frames left, so code that waits for a fade out to
  // end has to look at fade_frames_left.
  EXPECT_NE(fade_busy(), 0u);  // covered, though nothing counts
  EXPECT_EQ(fade_frames_left(), 0u);
  fade_in(0, 0, 0, 0, -1);
  EXPECT_EQ(frame(), 0u);
  EXPECT_EQ(fade_busy(), 0u);
}

TEST_F(FadeTest, FadeOfNFramesEndsOnTheNthDraw) {
  // Alpha runs between 0 and 128, so four frames move it by 32 a draw. The fifth value shows that
  // the end state holds: covered after a fade out, nothing drawn after a fade in.
  struct Case {
    bool out;
    std::vector<uint32_t> alphas;  // per drawn frame
  } cases[] = {{true, {32, 64, 96, 128, 128}}, {false, {96, 64, 32, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out ? "out" : "in");
    fade_init();
    if (c.out)
      fade_out(4, 0, 0, 0, -1);
    else
      fade_in(4, 0, 0, 0, -1);
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      EXPECT_EQ(fade_frames_left(), i < 4 ? 4 - i : 0) << "before draw " << i + 1;
      EXPECT_EQ(frame(), c.alphas[i]) << "draw " << i + 1;
    }
    EXPECT_EQ(fade_busy(), c.out ? 1u : 0u);
  }
}

TEST_F(FadeTest, OnlyAnExactA0GreyMeansWhite) {
  // One component off by one, as in 0xa0, 0xa0, 0x9f, is kept as an ordinary colour.
  struct Case {
    int kind;  // 0 fade in, 1 fade out, 2 hold
    uint32_t r, g, b, rgb;
  } cases[] = {
      {0, 0xa0, 0xa0, 0xa0, 0xffffff}, {1, 0xa0, 0xa0, 0xa0, 0xffffff},
      {0, 0xa0, 0xa0, 0x9f, 0x9fa0a0}, {1, 0x10, 0x20, 0x30, 0x302010},
      {2, 0xa0, 0xa0, 0xa0, 0xa0a0a0},  // a hold keeps its colour as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " b " << c.b);
    fade_init();
    if (c.kind == 0) fade_in(16, c.r, c.g, c.b, -1);
    if (c.kind == 1) fade_out(16, c.r, c.g, c.b, -1);
    if (c.kind == 2) fade_hold(c.r, c.g, c.b, 64);
    ASSERT_NE(frame(), 0u);
    EXPECT_EQ(drawn_rgb(), c.rgb);
  }
}

TEST_F(FadeTest, HoldOfAlphaTwoDrawsUntilAFadeReplacesIt) {
  fade_out(0, 0, 0, 0, -1);
  // The hold takes over from the covered screen: alpha drops from 128 to 2 and no count runs, so
  // it repeats unchanged.
  fade_hold(0x10, 0x20, 0x30, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), 2u) << "frame " << i;
  EXPECT_EQ(drawn_rgb(), 0x302010u);
  fade_in(2, 0, 0, 0, -1);
  EXPECT_EQ(frame(), 64u);
  EXPECT_EQ(drawn_rgb(), 0u);
  EXPECT_EQ(frame(), 0u);
}

TEST_F(FadeTest, PauseStopsTheCountAndAHoldOfZeroOnlyLiftsIt) {
  fade_out(4, 0, 0, 0, -1);
  frame();
  // While paused the fade is still drawn, at the alpha it had reached: 32 again, with 3 frames
  // left.
  screen_fade()->pause = 1;
  EXPECT_EQ(frame(), 32u);
  EXPECT_EQ(fade_frames_left(), 3u);
  // A hold of alpha 0 takes neither the colour nor the fade away. It clears the pause, so the next
  // draw goes on from 32 to 64.
  fade_hold(0xff, 0xff, 0xff, 0);
  EXPECT_EQ(screen_fade()->hold_alpha, 0u);
  EXPECT_EQ(frame(), 64u);
  EXPECT_EQ(drawn_rgb(), 0u);  // still the fade's colour
}

TEST_F(FadeTest, DepthIsTheDefaultOrCountedDownFromTheTop) {
  struct Case {
    int32_t depth;
    // Any depth other than -1 is taken from 0xffff, so 5 gives 0xfffa.
    uint32_t word;
  } cases[] = {{-1, 0xfffd}, {0, 0xffff}, {5, 0xfffa}};
  for (const Case& c : cases) {
    fade_out(8, 0, 0, 0, c.depth);
    for (const FadePacket& p : screen_fade()->packets) {
      EXPECT_EQ(p.depth0, c.word) << c.depth;
      EXPECT_EQ(p.depth1, c.word) << c.depth;
    }
  }
  // A hold has no depth argument and goes back to the default, replacing the 0xfffa left by the
  // last row.
  fade_hold(0, 0, 0, 1);
  EXPECT_EQ(screen_fade()->packets[1].depth0, 0xfffdu);
}

TEST_F(FadeTest, EachFrameBufferDrawsItsOwnPacket) {
  fade_out(0, 0, 0, 0, -1);
  for (uint8_t buffer : {0, 1}) {
    g_System.buffer_index = buffer;
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    fade_draw();
    std::vector<const uint8_t*> fill = bucket(kFadeBucket);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0], reinterpret_cast<const uint8_t*>(&screen_fade()->packets[buffer]));
  }
}

// The fill goes through the list builder into ordering-table layer 15 as a blended full-screen
// sprite whose FIX value is the fade's alpha.
TEST_F(FadeTest, FillReachesLayerFifteenAtBucketSeven) {
  // Two frames make the first draw 64, the FIX value looked for below.
  fade_out(2, 0x10, 0x20, 0x30, -1);
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  fade_draw();
  for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(bucket(n).size(), n == kFadeBucket ? 1u : 0u) << n;

  // Taken before the flush, which writes its packet from the cursor rounded up to 16 bytes.
  const uint32_t start = (g_System.packet_cursor + 15) & ~15u;
  prim_list_flush(&g_PrimLists[kPrimListOverlay], 15);
  EXPECT_EQ(ot_table(0)[15].addr(), start);
  EXPECT_EQ(u64_at(start + 32), 0x64u | uint64_t(64) << 32);  // ALPHA_1 with FIX 64
  EXPECT_EQ(u64_at(start + 40), 0x42u);
  EXPECT_EQ(u64_at(start + 64) & 0x7ff, 0x46u);  // PRIM: blended sprite
  EXPECT_EQ(u64_at(start + 72) & 0xffffff, 0x302010u);
  // The first corner is the packet's xy0 with the depth in the upper word. The opposite one adds
  // the size 0x1c002000: the width 0x2000 in full, the height 0x1c00 halved to 0x0e00, giving
  // 0x87009000.
  EXPECT_EQ(u64_at(start + 80), 0x79007000u | uint64_t(0xfffd) << 32);
  // The height counts half lines (the field picture).
  EXPECT_EQ(u64_at(start + 88), 0x87009000u | uint64_t(0xfffd) << 32);
}

}  // namespace

namespace {

// Once the static region is emptied (a fresh start) the record is gone until fade_init carves it
// again: a fade asked for meanwhile writes nothing into the records carved after it.
TEST_F(FadeTest, AnEmptiedStaticRegionLeavesNoRecordUntilInit) {
  fade_out(0, 0, 0, 0, -1);
  emu::mem_clear_all();
  // This record is carved first from the emptied region, so a write through a stale fade pointer
  // could land in it. Its fields start at zero and must still be zero after both requests.
  auto* other = emu::console_static<ScreenFade>(1);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(screen_fade(), nullptr);
  EXPECT_EQ(fade_busy(), 0u);
  fade_in(30, 0xff, 0, 0, -1);
  fade_hold(0xff, 0, 0, 64);
  EXPECT_EQ(other->frames_left, 0u);
  EXPECT_EQ(other->hold_alpha, 0u);
  fade_init();
  ASSERT_NE(screen_fade(), nullptr);
  EXPECT_NE(screen_fade(), other);
}

}  // namespace
