#include "game/stage/area_rules.h"

#include <gtest/gtest.h>

TEST(AreaRules, ColourRecordByArea) {
  struct Case {
    uint16_t code;
    uint32_t record;
  } const cases[] = {
      {0x015, 53},             // stage 0: by the area's nibbles, 48 + 5
      {0x02C, 50},             // stage 0's one exception
      {0x12C, 1 * 48 + 0x2C},  // the exception is stage 0's only
      {0x203, 2 * 48 + 3},     // stages 1-15 below 0x30: stage row + area
      {0xB05, 11 * 48 + 5},    // stage 0xB below 0x30 follows the stage rule
      {0xB42, 528},            // stage 0xB at 0x30 and above: its row's first record
      {0xBB0, 528},
      {0x030, 3 * 48 + 0},  // other stages at 0x30 and above: by the nibbles, not the stage
      {0x745, 4 * 48 + 5},
  };
  for (const Case& c : cases) EXPECT_EQ(area_colour_record(c.code), c.record) << std::hex << c.code;
}

TEST(AreaRules, StageFourSlowsMotionAtStart) {
  EXPECT_FLOAT_EQ(area_motion_scale_start(0x404), 0.6f);
  EXPECT_FLOAT_EQ(area_motion_scale_start(0x400), 0.6f);
  EXPECT_FLOAT_EQ(area_motion_scale_start(0x304), 1.0f);
  EXPECT_FLOAT_EQ(area_motion_scale_start(0x014), 1.0f);
}

TEST(AreaRules, WaterLevelSetsMotionScaleUnclamped) {
  EXPECT_NEAR(area_motion_scale_water(0x404, 760.0f, 1.0f), 0.4f, 1e-5f);
  EXPECT_NEAR(area_motion_scale_water(0x404, 670.0f, 1.0f), 0.6f, 1e-6f);
  EXPECT_NEAR(area_motion_scale_water(0x404, 940.0f, 1.0f), 0.0f, 1e-5f);  // not clamped
  EXPECT_NEAR(area_motion_scale_water(0x404, 1030.0f, 1.0f), -0.2f, 1e-5f);
  EXPECT_NEAR(area_motion_scale_water(0x70C, 1650.0f, 1.0f), 0.6f, 1e-6f);
  EXPECT_NEAR(area_motion_scale_water(0x70C, 3000.0f, 1.0f), 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(area_motion_scale_water(0x405, 760.0f, 0.75f), 0.75f);  // other areas keep theirs
}
