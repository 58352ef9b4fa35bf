/*
 * Checks the 2D drawing calls by reading back the records they queue, and the plain helpers by
 * comparing their results with worked values. The Draw2d fixture clears console memory, carves the
 * static blocks and opens frame 0, in that order, so that a call can build its record and link it
 * into a bucket of the overlay list; a test then reads words at byte offsets or walks the bucket.
 * Fade releases reach the tests through a hook that stores its arguments in g_hold_call. The
 * light, bit array, spline and HUD tests run without that fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "class/c_draw2d.h"
#include "class/c_draw2d_util.h"
#include "class/c_hud.h"
#include "class/c_prim_list.h"
#include "class/c_screen_services.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "emu/memory/console_memory.h"

namespace {

// What the screen holds hand to the screen fade.
struct FadeHoldCall {
  uint32_t r, g, b, alpha;
  uint32_t calls;
};
FadeHoldCall g_hold_call;
const FadeHoldCall& fade_hold_last() { return g_hold_call; }

class Draw2d : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    // The hook adds one to the count already stored, so without this reset a test would start from
    // the calls of the one before it.
    g_hold_call = {};
    SysGameHooks hooks;
    hooks.fade_hold = [](uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
      g_hold_call = {r, g, b, alpha, g_hold_call.calls + 1};
    };
    sys_set_game_hooks(hooks);
  }
  void TearDown() override { sys_set_game_hooks(SysGameHooks{}); }
  static uint32_t w32(const void* r, int at) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(r) + at, 4);
    return v;
  }
  // Records of a bucket of the overlay list in drawing order.
  static std::vector<const uint8_t*> bucket(uint32_t n) {
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    std::vector<const uint8_t*> out;
    // The list is a table of 32-bit links at l.current, four bytes per bucket. Reaching zero or
    // the address of the next table entry means that this bucket has no more records.
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    uint32_t next_bucket = l.current + 4 * (n + 1);
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link);
      out.push_back(r);
      // The first word of a record holds the next link. Its top bit is masked off so that the rest
      // can be compared with a plain console address.
      link = w32(r, 0) & 0x7fffffff;
    }
    return out;
  }
};

TEST_F(Draw2d, SpriteAlphaChoosesTheBlending) {
  struct Row {
    uint32_t alpha;
    bool abe;
    uint32_t alpha_byte, fix;
  } rows[] = {{0x40, true, 0x64, 0x40},
              {0x7f, true, 0x64, 0x7f},
              {0x80, false, 0, 0},
              {0xfe, false, 0, 0},
              {0xff, true, 0x44, 0}};
  // Alpha below 0x80 blends with the alpha itself as the fixed factor, 0x80 to 0xfe leaves
  // blending off, and 0xff blends again in another mode with factor 0. The rows sit on both sides
  // of each boundary.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.alpha);
    auto* r = static_cast<uint8_t*>(
        draw2d_sprite(10, 20, 7, 32, 16, row.alpha << 24 | 0x808080, nullptr, 1, 2, 4, 8, 0));
    ASSERT_NE(r, nullptr);
    uint32_t c = w32(r, 4);
    EXPECT_EQ(prim_kind(c), 8u);
    EXPECT_EQ(prim_size(c), 5u);
    EXPECT_EQ((c & 0x40) != 0, row.abe);
    EXPECT_EQ((c >> 11) & 0xff, row.alpha_byte);
    EXPECT_EQ(r[15], row.fix);
    // Each pass queues one more sprite in the same bucket, so this also shows that the newest
    // record is drawn first.
    EXPECT_EQ(bucket(3).front(), r);
  }
}

TEST_F(Draw2d, SpriteCornersAndTextureCorners) {
  auto* r = static_cast<uint8_t*>(
      draw2d_sprite(10, 20, 7, 32, 16, 0x80808080, nullptr, 1, 2, 4, 8, 0x200));
  // Positions count sixteenths from the origin 0x7000, 0x7900, with y halved: x = 10 gives 10 * 16
  // = 160 and y = 20 gives 20 * 8 = 160.
  EXPECT_EQ(w32(r, 32), uint32_t(0x7000 + 160) | uint32_t(0x7900 + 160) << 16);
  EXPECT_EQ(w32(r, 36), 7u);
  // Unlike the position, the size word keeps the full height.
  EXPECT_EQ(w32(r, 40), uint32_t(32 * 16) | uint32_t(16 * 16) << 16);
  EXPECT_EQ(w32(r, 24), uint32_t(4 * 16) | uint32_t(8 * 16) << 16);
  // The far texture corner lies one texel past start plus size: 4 + 32 + 1 = 37 and 8 + 16 + 1 =
  // 25.
  EXPECT_EQ(w32(r, 28), uint32_t(37 * 16) | uint32_t(25 * 16) << 16);
  EXPECT_TRUE(w32(r, 4) & 0x200);  // the extra flags
  auto* s = static_cast<uint8_t*>(
      draw2d_sprite_scaled(0, 0, 0, 32, 16, 0x80808080, nullptr, 0, 0, 4, 8, 63, 31, 0));
  // The texture extent now comes from the arguments 63 and 31, not from the drawn 32 by 16: 4 + 63
  // + 1 = 68 and 8 + 31 + 1 = 40.
  EXPECT_EQ(w32(s, 28), uint32_t(68 * 16) | uint32_t(40 * 16) << 16);
}

TEST_F(Draw2d, FlippedRectangleSwapsBothTextureCorners) {
  SpriteRect rect{3, 1, 0, 0, 40, 20, 16, 32, 64, 48, 9, 0x80808080};
  auto* plain = static_cast<uint8_t*>(draw2d_sprite_rect(0, 0, 0x80, nullptr, &rect));
  rect.flip = 1;
  auto* flipped = static_cast<uint8_t*>(draw2d_sprite_rect(0, 0, 0x80, nullptr, &rect));
  EXPECT_EQ(w32(plain, 24), uint32_t(16 * 16) | uint32_t(32 * 16) << 16);
  EXPECT_EQ(w32(plain, 28), uint32_t(80 * 16) | uint32_t(80 * 16) << 16);
  // Flipping trades the corners and takes one texel off each coordinate: the far corner 16 + 64 =
  // 80 becomes 79 and comes first, while the near corner 16, 32 becomes 15, 31.
  EXPECT_EQ(w32(flipped, 24), uint32_t(79 * 16) | uint32_t(79 * 16) << 16);
  EXPECT_EQ(w32(flipped, 28), uint32_t(15 * 16) | uint32_t(31 * 16) << 16);
  EXPECT_EQ(w32(flipped, 40), uint32_t(40 * 16) | uint32_t(20 * 16) << 16);
  EXPECT_EQ(bucket(6).size(), 2u);
}

TEST_F(Draw2d, FillCoversTheScreen) {
  auto* r = static_cast<uint8_t*>(draw2d_fill_screen(1, 2, 3, 0x20, 0xfffe));
  EXPECT_EQ(w32(r, 4), prim_control(6, 3, 0x64, 0x46));
  EXPECT_EQ(w32(r, 8), 0x030201u);
  EXPECT_EQ(r[15], 0x20);
  uint32_t first = w32(r, 16), size = w32(r, 24);
  // Multiplying by 32768 instead of 65536 adds half the height to the upper half word. The size is
  // 512 by 448 in sixteenths, so y advances by 224 * 16 = 0xe00, from 0x7900 to 0x8700.
  uint32_t second = first + (size & 0xffff) + (size >> 16) * 32768u;
  EXPECT_EQ(first, 0x7000u | 0x7900u << 16);
  EXPECT_EQ(second, 0x9000u | 0x8700u << 16);
  EXPECT_EQ(bucket(5).front(), r);
}

TEST_F(Draw2d, AlphaTestFormBracketsTheSpriteWithTestWrites) {
  auto* s = draw2d_sprite_alpha_test(0, 0, 0, 8, 8, 0x80808080, nullptr, 0, 0, 0, 0, 0);
  ASSERT_NE(s, nullptr);
  // The order is what matters: the first write must be drawn before the sprite and the second
  // after it, or the test setting would miss the sprite or stay on for later records.
  std::vector<const uint8_t*> b = bucket(3);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(w32(b[0], 8), 0x5040bu);
  EXPECT_EQ(b[1], s);
  EXPECT_EQ(w32(b[2], 8), 0x517fdu);
  EXPECT_EQ(prim_kind(w32(b[0], 4)), 1u);
}

TEST_F(Draw2d, AlphaTestFormQueuesNothingWhenOnlyTheSpriteFits) {
  test::BoxRecorder boxes;
  // With 48 bytes left there is no room for the two test writes. The call must then give up as a
  // whole, because a sprite queued alone would be drawn with the wrong test setting.
  g_System.packet_cursor = g_System.packet_end - 48;
  EXPECT_EQ(draw2d_sprite_alpha_test(0, 0, 0, 8, 8, 0x80808080, nullptr, 0, 0, 0, 0, 0), nullptr);
  EXPECT_TRUE(bucket(3).empty());
}

TEST_F(Draw2d, HoldFadesAndRelease) {
  fade_hold_black(4);
  EXPECT_EQ(g_System.screen_hold, 1);
  EXPECT_TRUE(fade_hold_active());
  ASSERT_EQ(bucket(5).size(), 1u);
  EXPECT_EQ(bucket(5)[0][15], 32);  // 128 / 4
  // The release takes no step count, so it depends on the 4 given to the hold before it.
  fade_release_white();
  EXPECT_FALSE(fade_hold_active());
  EXPECT_TRUE(g_System.state_a & 0x40000000);
  EXPECT_EQ(fade_hold_last().calls, 1u);
  EXPECT_EQ(fade_hold_last().r, 255u);
  EXPECT_EQ(fade_hold_last().alpha, 64u);  // 256 / 4
}

TEST_F(Draw2d, HoldOfZeroStepsIsOneStepAndReportsOnce) {
  test::BoxRecorder boxes;
  fade_hold_white(0);
  fade_hold_black(-3);
  ASSERT_EQ(bucket(5).size(), 2u);
  // The newest record comes first: index 0 is the black hold and index 1 the white one. Counts of
  // 0 and -3 both act as 1, hence 128 / 1.
  EXPECT_EQ(bucket(5)[0][15], 128);
  EXPECT_EQ(w32(bucket(5)[1], 8), 0xffffffu);
  EXPECT_EQ(boxes.count(), 1u);
  fade_release_black();
  EXPECT_EQ(fade_hold_last().alpha, 0u);  // 256 & 0xff
}

// Kept at file scope because the hook lambda below captures nothing.
uint32_t g_point_adds = 0;

TEST(Draw2dUtil, LightFlashPresets) {
  Vec4 p{1, 2, 3, 1};
  g_point_adds = 0;
  light_set_point_add_hook(
      [](float, float, float, uint32_t, float, float, uint32_t, uint32_t) -> void* {
        ++g_point_adds;
        return nullptr;
      });
  EXPECT_EQ(light_flash_preset(8, &p), 0);
  EXPECT_EQ(g_point_adds, 0u);
  EXPECT_EQ(light_flash_preset(7, &p), 1);
  EXPECT_EQ(g_point_adds, 1u);
  light_set_point_add_hook(nullptr);
}

TEST(Draw2dUtil, BitArraysCountFromTheTopBit) {
  uint32_t a[2] = {};
  bits_set(a, 33);
  // Bit 33 is in word 33 / 32 = 1, one place below the top: 0x80000000 >> 1. bits_test returns
  // that mask, not 1.
  EXPECT_EQ(a[1], 0x40000000u);
  EXPECT_EQ(bits_test(a, 33), 0x40000000u);
  EXPECT_EQ(bits_test(a, 32), 0u);
  bits_set(a, 0);
  EXPECT_EQ(a[0], 0x80000000u);
  bits_toggle(a, 0);
  bits_clear(a, 33);
  EXPECT_EQ(a[0] | a[1], 0u);
}

// The slopes and values from the formulas as written, in 64-bit arithmetic.
void reference_slopes(std::vector<int64_t>& s, const std::vector<int16_t>& k, int n) {
  std::vector<int64_t> d(n + 1), l(n + 1);
  // Setting the low bit keeps each difference odd and so never zero. With the keys of the test
  // below, d[0] = 42 * 256 + 1 = 10753 and d[1] = -4096 + 1 = -4095.
  for (int i = 0; i <= n; ++i) d[i] = ((int64_t(k[i + 1]) - k[i]) * 256) | 1;
  s.assign(n + 2, 0);
  s[1] = d[1] - d[0];
  l[0] = 1024;
  for (int i = 1; i <= n; ++i) l[i] = d[i];
  // Rounds towards minus infinity for negative values too, so -1 shifted by 8 gives -1, where the
  // division further down would give 0.
  auto floor_shift = [](int64_t v, int b) { return v >= 0 ? v >> b : -((-v + (1 << b) - 1) >> b); };
  for (int j = 1; j <= n - 1; ++j) {
    int64_t r = 65536 / l[j - 1];
    s[j + 1] = d[j + 1] - floor_shift(s[j] * r, 8) - d[j];
    l[j] = 1024 - r;
  }
  s[n] -= s[n + 1];
  // Runs backwards because each slope needs the one after it; s[n + 1] is still zero from the
  // assign. The last factor of 16 leaves the low four bits of every slope clear.
  for (int j = n; j >= 1; --j) s[j] = ((s[j] - s[j + 1]) * 16 / l[j - 1]) * 16;
}

TEST(Draw2dUtil, SplineMatchesTheFormulas) {
  const int n = 4;
  std::vector<int16_t> k = {-30, 12, -4, 50, -70, 1};
  std::vector<int32_t> s(n + 2);
  calc_spline_slopes(s.data(), k.data(), n);
  std::vector<int64_t> ref;
  reference_slopes(ref, k, n);
  for (int i = 0; i < n + 2; ++i) EXPECT_EQ(s[i], ref[i]) << i;
  for (int i = 0; i <= n; ++i) EXPECT_EQ(calc_spline_eval(s.data(), k.data(), i, 0), k[i]) << i;
  auto floor_shift = [](int64_t v, int b) { return v >= 0 ? v >> b : -((-v + (1 << b) - 1) >> b); };
  for (int t : {1024, 2048, 4000}) {
    int64_t a = ref[1], b = ref[2];
    int64_t e = floor_shift(floor_shift(floor_shift((b - a) * t, 8) + 3 * a, 4) * t, 4);
    // The slope terms cancel at t = 256, where this formula gives exactly k[2].
    int64_t v =
        k[1] + floor_shift(floor_shift(e + 2 * ((int64_t(k[2] - k[1]) << 7) - a) - b, 4) * t, 12);
    EXPECT_EQ(calc_spline_eval(s.data(), k.data(), 1, t), v) << t;
  }
}

TEST(Hud, HoldsSixHundredFramesThenFadesToZero) {
  HudRecord hud;
  hud_fade_step(&hud, 1);
  for (int f = 1; f <= 600; ++f) hud_fade_step(&hud, 0);
  EXPECT_EQ(hud.hold_timer, 0);
  EXPECT_EQ(hud.alpha, 1.0f);
  for (int f = 601; f <= 700; ++f) hud_fade_step(&hud, 0);
  EXPECT_GT(hud.alpha, 0.0f);
  EXPECT_LT(hud.alpha, 0.00001f);
  // A hundred steps of fading leave a tiny rounding remainder, and the next step has to end at
  // exactly zero.
  hud_fade_step(&hud, 0);
  EXPECT_EQ(hud.alpha, 0.0f);
  // A change at half fade brings it straight back.
  for (int f = 0; f < 650; ++f) hud_fade_step(&hud, f == 0);
  EXPECT_LT(hud.alpha, 0.6f);
  hud_fade_step(&hud, 0x10);
  EXPECT_EQ(hud.alpha, 1.0f);
  EXPECT_EQ(hud.hold_timer, 600);
}

TEST(Hud, DimmedColour) {
  HudRecord hud;
  hud.colour[0] = 255;
  hud.colour[1] = 128;
  hud.colour[2] = 1;
  EXPECT_EQ(hud_dim_colour(&hud, 0), 0x0180ffu);
  // Each channel is shifted on its own, so no bit crosses into its neighbour: 255, 128 and 1
  // become 0x7f, 0x40 and 0.
  EXPECT_EQ(hud_dim_colour(&hud, 1), 0x00407fu);
  EXPECT_EQ(hud_dim_colour(&hud, 2), 0x00203fu);
  EXPECT_EQ(hud_dim_colour(&hud, 33), 0x00407fu);  // only the low 5 bits count
}

}  // namespace
