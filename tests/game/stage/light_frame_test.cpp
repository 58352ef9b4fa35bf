#include <gtest/gtest.h>

#include "class/c_pause.h"
#include "class/c_screen_services.h"
#include "light_test_fixture.h"

namespace {

using light_test::point;
using LightFrame = light_test::LightTest;

LightFlickerRecord flicker(uint8_t target) {
  LightFlickerRecord f{};
  f.on = 1;
  f.target_kind = kLightKindPoint;
  f.target = target;
  f.intensity_step = 1.0f, f.intensity_max = 104.0f, f.intensity_min = 90.0f;
  f.range_step = 10.0f, f.range_max = 220.0f, f.range_min = 150.0f;
  return f;
}

light_test::LightSetSpec flicker_set() {
  light_test::LightSetSpec s;
  s.points = {point(0, 0, 0, 100, 200), point(0, 0, 0, 100, 200)};
  s.flickers = {flicker(0)};
  return s;
}

// Each record steps the in-place generator twice: n = bits 8-10 of the first value, the sign
// from bit 8 of the second; n steps, then the limits.
TEST_F(LightFrame, FlickerMovesByTheGeneratorsStepsWithinItsLimits) {
  struct Case {
    uint32_t seed;
    uint32_t after;  // the generator's word after the two steps
    float intensity, range;
  };
  const Case cases[] = {
      {0x12345678, 0xc194a3cf, 95.0f, 150.0f},   // n 5, down: range held at its minimum
      {0x00000100, 0x8945fe2f, 103.0f, 220.0f},  // n 3, up: range held at its maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    load(flicker_set());
    g_System.fast_random[0] = c.seed;
    light_frame();
    EXPECT_EQ(g_System.fast_random[0], c.after);
    EXPECT_FLOAT_EQ(set_point(0).intensity, c.intensity);
    EXPECT_FLOAT_EQ(set_point(0).range, c.range);
    EXPECT_FLOAT_EQ(set_point(1).intensity, 100.0f);  // not a target
  }
}

// Bit 0x2000000 and a set without flicker records skip the step (the generator does not
// move); the sign bit keeps the lights still but still holds them in their limits. Records
// that are off or name a point beyond the count are passed over.
TEST_F(LightFrame, FlickerIsSkippedOrFrozenByTheStateWord) {
  struct Case {
    const char* what;
    uint32_t state_b;
    bool with_flicker;
    uint8_t on, target;
    float start;
    bool steps;
    float intensity;
  };
  const Case cases[] = {
      {"no flicker step", kLightStateBNoFlicker, true, 1, 0, 120.0f, false, 120.0f},
      {"no flicker records", 0, false, 1, 0, 120.0f, false, 120.0f},
      {"frozen", kLightStateBFrozen, true, 1, 0, 100.0f, true, 100.0f},
      {"frozen, still held", kLightStateBFrozen, true, 1, 0, 120.0f, true, 104.0f},
      {"record off", 0, true, 0, 0, 120.0f, false, 120.0f},
      {"target beyond the points", 0, true, 1, 2, 120.0f, false, 120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    light_test::LightSetSpec s = flicker_set();
    s.points[0].intensity = c.start;
    s.flickers[0].on = c.on;
    s.flickers[0].target = c.target;
    if (!c.with_flicker) s.flickers.clear();
    load(s);
    g_System.freeze[0] = c.state_b;
    g_System.fast_random[0] = 0x12345678;
    light_flicker_step();
    EXPECT_EQ(g_System.fast_random[0] != 0x12345678, c.steps);
    EXPECT_FLOAT_EQ(set_point(0).intensity, c.intensity);
  }
}

// The colour's top byte is ignored; the fade is linear and the light is freed on the frame
// after it reaches 0.
TEST_F(LightFrame, DynamicLightFadesLinearlyAndIsFreedTheFrameAfter) {
  light_point_add_install();
  auto* d = static_cast<DynamicLight*>(
      light_point_add(1, 2, 3, 0xAA332211, 300.0f, 100.0f, 0x10004, 0x80));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->light.kind, kLightKindDynamic);
  EXPECT_EQ(d->light.flags, 0x81);
  EXPECT_FLOAT_EQ(d->light.r, 0x11);
  EXPECT_FLOAT_EQ(d->light.g, 0x22);
  EXPECT_FLOAT_EQ(d->light.b, 0x33);
  EXPECT_EQ(d->frames_left, 4u);  // frames are 16 bits
  EXPECT_EQ(g_LightManager.dynamic_count, 1);
  g_LightManager.stage_light_count = 1;
  for (float want : {75.0f, 50.0f, 25.0f, 0.0f}) {
    light_frame();
    EXPECT_FLOAT_EQ(d->light.intensity, want);
    EXPECT_NE(d->light.flags, 0);
  }
  light_frame();
  EXPECT_EQ(d->light.flags, 0);
  EXPECT_EQ(g_LightManager.dynamic_count, 0);
  EXPECT_EQ(g_LightManager.stage_light_count, 0);
  light_set_point_add_hook(nullptr);
}

// A light added with 0 frames lives until the next frame; four lights fill the slots; while
// the sign bit is set no light fades or ends.
TEST_F(LightFrame, DynamicSlotsFillAndTheSignBitFreezesThem) {
  for (int i = 0; i < kDynamicLights; ++i)
    EXPECT_NE(light_dynamic_add(0, 0, 0, 0xffffff, 100, 50, i == 0 ? 0 : 10, 0), nullptr);
  EXPECT_EQ(light_dynamic_add(0, 0, 0, 0xffffff, 100, 50, 10, 0), nullptr);
  g_System.freeze[0] = kLightStateBFrozen;
  for (int f = 0; f < 3; ++f) light_frame();
  EXPECT_EQ(g_LightManager.dynamic_count, 4);
  EXPECT_FLOAT_EQ(g_LightManager.dynamic[1].light.intensity, 50.0f);
  g_System.freeze[0] = 0;
  light_frame();
  EXPECT_EQ(g_LightManager.dynamic[0].light.flags, 0);
  EXPECT_EQ(g_LightManager.dynamic_count, 3);
  EXPECT_FLOAT_EQ(g_LightManager.dynamic[1].light.intensity, 45.0f);
  EXPECT_NE(light_dynamic_add(0, 0, 0, 0, 1, 1, 1, 0), nullptr);  // the freed slot
}

}  // namespace
