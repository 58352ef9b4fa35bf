// Sprite and quad animation: alpha and scale waves and flickers within their spans, and the
// quad's corners.
#include <algorithm>
#include <set>

#include "fx03_fixture.h"

namespace fx03test {
namespace {

using Sprite = Fx03Fixture;

// Bytes 11, 48 and 50 of the description give the base alpha, the range and the wave step, where a
// wave of 0 means a flicker. The upper bound is base plus range held to 255, so 200 with range 100
// ends at 255, not 300.
TEST_F(Sprite, AlphaAnimatesWithinItsSpanClippedAt255) {
  struct Case {
    uint8_t base;
    uint16_t range;
    int16_t wave;
    uint8_t lo, hi;
  };
  const Case cases[] = {
      {200, 100, 64, 200, 255},                            // wave
      {200, 100, 0, 200, 255},                             // flicker
      {100, 40, 0, 100, 140},   {255, 100, 64, 255, 255},  // nothing left to animate
      {255, 100, 0, 255, 255},
  };
  for (const Case& c : cases) {
    Desc d = desc(0);
    d.u8(11, c.base).u16(48, c.range).u16(50, uint16_t(c.wave));
    EffectInstance* e = fx03_spawn_from_desc(d, 0);
    ASSERT_NE(e, nullptr);
    // The extremes start reversed, so the first sampled alpha replaces both.
    uint8_t lo = 255, hi = 0;
    for (int f = 0; f < 200; ++f) {
      update();
      lo = std::min(lo, alpha_of(e));
      hi = std::max(hi, alpha_of(e));
    }
    EXPECT_GE(lo, c.lo) << int(c.base) << " " << c.wave;
    EXPECT_LE(hi, c.hi) << int(c.base) << " " << c.wave;
    // The animation spans most of its range.
    EXPECT_LE(lo, c.lo + (c.hi - c.lo) / 8) << int(c.base) << " " << c.wave;
    // The slack is an eighth of the span in whole numbers: for 200 to 255 it is 6, so the peak
    // must reach 249. With no span the slack is 0 and alpha must stay at 255.
    EXPECT_GE(hi, c.hi - (c.hi - c.lo) / 8) << int(c.base) << " " << c.wave;
    effect_kill_mask(0xffffffff);
    update();
  }
}

TEST_F(Sprite, AFlickeringAlphaMovesBySpanOverEight) {
  Desc d = desc(0);
  d.u8(11, 100).u16(48, 40);  // span 40: steps of 5
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  for (int f = 0; f < 50; ++f) {
    const int before = alpha_of(e);
    update();
    const int step = std::abs(alpha_of(e) - before);
    // A move that meets a bound may be cut short, so a step other than 5 passes only when it lands
    // on 100 or 140.
    EXPECT_TRUE(step == 5 || alpha_of(e) == 100 || alpha_of(e) == 140) << before;
  }
}

TEST_F(Sprite, AFlickeringScaleWithRangeFiveJumpsBetweenItsBounds) {
  Desc d = desc(0);
  d.u16(36, 300).u16(52, 5);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  std::set<int> seen;
  for (int f = 0; f < 60; ++f) {
    update();
    seen.insert(e->scale);
  }
  // Comparing the whole set requires both bounds to turn up within 60 frames and rejects every
  // value between them.
  EXPECT_EQ(seen, (std::set<int>{300, 305}));
}

TEST_F(Sprite, AScaleWaveStaysWithinItsSpan) {
  Desc d = desc(0);
  d.u16(36, 65500).u16(52, 100).u16(54, 100);  // clipped to 35
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  int lo = 65535, hi = 0;
  for (int f = 0; f < 100; ++f) {
    update();
    lo = std::min<int>(lo, e->scale);
    hi = std::max<int>(hi, e->scale);
  }
  // An unclipped sum of 65600 would wrap to 64 in 16 bits, which this lower bound would catch.
  EXPECT_GE(lo, 65500);
  EXPECT_LE(lo, 65502);
  EXPECT_GE(hi, 65533);
}

TEST_F(Sprite, TheInitialiserTakesTheDescriptionsFields) {
  Desc d = desc(0);
  d.u16(4, 0x2)
      .u8(6, 3)
      .u8(7, 9)
      .u8(14, 1)
      .u16(36, 50)
      .u16(38, 0xffe)
      .u8(41, 0)
      .u16(42, 0xfff0)
      .u8(44, 2)
      .pos(1, 2, 3);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  // No update has run yet, so these values come from the spawn alone. The flags are compared
  // whole, so an extra bit fails too.
  EXPECT_EQ(e->flags, kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectDistanceCull);
  EXPECT_EQ(e->blend, 3);
  EXPECT_EQ(e->palette, 9);
  EXPECT_EQ(e->scale, 50);
  EXPECT_EQ(e->rotation, 0xffe);
  // 0xfff0 is read as a signed 16-bit value: 65520 - 65536 = -16.
  EXPECT_EQ(e->depth_bias, -16);
  EXPECT_EQ(e->draw_kind, 2);
  EXPECT_EQ(e->position.y, 2.0f);
  EXPECT_EQ(e->prev_position.z, 3.0f);
}

TEST_F(Sprite, AQuadsCornersAreTurnedOnceAroundItsPosition) {
  Desc d = desc(2);
  d.u16(44, 1024).f32(64, 20).f32(68, 40).f32(72, 10).f32(76, 30).pos(100, 0, 0);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->draw_kind, 6);
  EXPECT_EQ(e->flags & 0x41, 0x41);
  update();
  // The corners are read only after the first step, which is where a quad without its block ends.
  ASSERT_NE(e->buffer, 0u);
  const Vec4* c = emu::to_ptr<const Vec4>(e->buffer);
  // A quarter turn about z: (x, y) goes to (-y, x) or (y, -x); either way the corners keep
  // their distances from the centre.
  const float r0 = std::hypot(c[0].x - 100, c[0].y), r3 = std::hypot(c[3].x - 100, c[3].y);
  // Corner 0 lies at half of 20 and half of 10, about 11.18 from the centre; corner 3 at half of
  // 40 and half of 30, which is 25.
  EXPECT_NEAR(r0, std::hypot(10.0f, 5.0f), 0.05f);
  EXPECT_NEAR(r3, std::hypot(20.0f, 15.0f), 0.05f);
  EXPECT_NEAR(std::fabs(c[0].x - 100), 5.0f, 0.05f);  // the left height now lies along x
  e->position.x = 500;
  // This must be a copy, because c points into the live buffer. Corners rebuilt from the new
  // position would move 400 along x.
  const Vec4 before = c[1];
  update();
  EXPECT_EQ(c[1].x, before.x);
}

TEST_F(Sprite, TheSecondQuadFormTakesListZerosFirstEntry) {
  Desc d = desc(5);
  // These bytes are nonzero on purpose: palette 0, no distance cull and frame 0 then show that
  // this form does not take them over.
  d.u8(7, 9).u8(14, 1).u8(32, 2).u8(33, 2);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->draw_kind, 7);
  EXPECT_EQ(e->palette, 0);
  EXPECT_FALSE(e->flags & kEffectDistanceCull);
  EXPECT_EQ(frame_in_list(e, 0), 0);
}

TEST_F(Sprite, AQuadWithoutACornerBlockEndsInItsFirstStep) {
  // The heap is shrunk before the spawn so that the corner block cannot be had. The spawn itself
  // must still succeed, as the failure belongs to the first step.
  heap_init(game_heap(), emu::console_static_bytes(256, 16), 64);
  Desc d = desc(2);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update();
  EXPECT_FALSE(alive(e));
}

}  // namespace
}  // namespace fx03test
