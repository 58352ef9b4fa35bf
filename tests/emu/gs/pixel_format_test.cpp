/*
 * Checks the bits per pixel returned for known pixel format numbers, and that unknown ones return
 * 0 with a report.
 */
#include "emu/gs/pixel_format.h"

#include <gtest/gtest.h>

#include "box_recorder.h"

namespace {

TEST(MiscBitsPerPixel, KnownModesAndOnceReportForOthers) {
  struct Case {
    uint32_t psm;
    uint32_t bits;
  } cases[] = {{0, 32},  {48, 32}, {1, 24}, {49, 24}, {2, 16}, {10, 16}, {50, 16},
               {58, 16}, {19, 8},  {27, 8}, {20, 4},  {36, 4}, {44, 4}};
  test::BoxRecorder boxes;
  for (const Case& c : cases) EXPECT_EQ(MiscBitsPerPixel(c.psm), c.bits) << c.psm;
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(MiscBitsPerPixel(3), 0u);
  EXPECT_EQ(MiscBitsPerPixel(3), 0u);
  EXPECT_EQ(MiscBitsPerPixel(63), 0u);
  // Three calls with two different unknown modes still leave one report.
  EXPECT_EQ(boxes.reports("misc", 88), 1u);
}

}  // namespace
