/*
 * Pins down the GS address arithmetic, the CLUT entry positions, the colour conversion and the
 * per-mode sizes that texture code relies on. Addresses are compared with hand-written values and
 * with a second swizzle built from layout tables, so a mistake in the bit rules is not repeated in
 * the expectation. Sets of visited addresses show that no two pixels collide. Where a report is
 * expected, the BoxRecorder is created before the calls and asked for its count after them.
 */
#include "emu/texture/gs_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "box_recorder.h"
#include "emu/gs/pixel_format.h"
#include "gs_reference.h"

namespace {

TEST(GsLayout, PixelAddressOfKnownPixels) {
  struct Case {
    // The address counts units of the pixel's own size: words for PSMCT32, bytes for PSMT8,
    // nibbles for PSMT4. A page is 2048, 8192 or 16384 of them, so with bw 3 row 32 begins page 3,
    // at 3 * 2048.
    uint32_t bw, psm, x, y, address;
  };
  const Case cases[] = {
      // PSMCT32: the words of column 0, row 0, then column 1, the next blocks and pages.
      {1, gs::kPsmCt32, 0, 0, 0},
      {1, gs::kPsmCt32, 1, 0, 1},
      {1, gs::kPsmCt32, 2, 0, 4},
      {1, gs::kPsmCt32, 3, 0, 5},
      {1, gs::kPsmCt32, 4, 0, 8},
      {1, gs::kPsmCt32, 5, 0, 9},
      {1, gs::kPsmCt32, 6, 0, 12},
      {1, gs::kPsmCt32, 7, 0, 13},
      {1, gs::kPsmCt32, 0, 1, 2},
      {1, gs::kPsmCt32, 0, 2, 16},
      {1, gs::kPsmCt32, 8, 0, 64},
      {1, gs::kPsmCt32, 0, 8, 128},
      {2, gs::kPsmCt32, 64, 0, 2048},
      {1, gs::kPsmCt32, 0, 32, 2048},
      {3, gs::kPsmCt32, 0, 32, 3 * 2048},
      // PSMT8: column 0 row 2, column 1 (odd), page selection.
      {1, gs::kPsmT8, 0, 2, 33},
      {1, gs::kPsmT8, 0, 4, 96},
      {1, gs::kPsmT8, 1, 0, 4},
      {1, gs::kPsmT8, 8, 0, 2},
      // PSMT4: nibble positions, an odd column.
      {1, gs::kPsmT4, 1, 0, 8},
      {1, gs::kPsmT4, 0, 4, 192},
      {1, gs::kPsmT4, 0, 1, 16},
      {1, gs::kPsmT4, 0, 2, 1 + 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GsPixelAddress(c.bw, c.psm, c.x, c.y), c.address)
        << "bw " << c.bw << " psm " << c.psm << " (" << c.x << ", " << c.y << ")";
  }
}

// An 8-bit page is 128 pixels wide while bw counts 64, so bw / 2 is 0 and the page comes from x
// alone: 200 / 128 = 1. Dividing an address by the page size recovers the page number.
TEST(GsLayout, NarrowBuffersStillSelectPagesByX) {
  // PSMT8 with buffer width 1 has no pages per row: x = 200 lies in page 1 whatever y is.
  for (uint32_t y : {0u, 13u, 63u, 64u, 200u})
    EXPECT_EQ(GsPixelAddress(1, gs::kPsmT8, 200, y) / 8192, 1u) << y;
  // PSMT4 with buffer width 1 has one page per 128 rows.
  EXPECT_EQ(GsPixelAddress(1, gs::kPsmT4, 0, 128) / 16384, 1u);
  EXPECT_EQ(GsPixelAddress(1, gs::kPsmT4, 0, 256) / 16384, 2u);
}

TEST(GsLayout, MatchesTheTableSwizzleAndFillsEachPageOnce) {
  for (uint32_t bw : {1u, 2u, 4u}) {
    std::set<uint32_t> seen32, seen8;
    // 64 rows span two rows of 32-bit pages, so the step of bw pages from one to the next is
    // covered too.
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < bw * 64; ++x) {
        const uint32_t a = GsPixelAddress(bw, gs::kPsmCt32, x, y);
        ASSERT_EQ(a, test::ref_word32(bw, x, y)) << bw << " (" << x << ", " << y << ")";
        seen32.insert(a);
      }
    // The count and the largest value together prove that each address from 0 up is hit exactly
    // once; for bw 2 that is 8192 words ending at 8191.
    EXPECT_EQ(seen32.size(), bw * 64u * 64u);
    EXPECT_EQ(*seen32.rbegin(), bw * 64u * 64u - 1);
    // With bw 1 the second row of 8-bit pages would fall on page 0 again, and the count below
    // could not hold.
    if (bw < 2) continue;
    for (uint32_t y = 0; y < 128; ++y)
      for (uint32_t x = 0; x < bw * 64; ++x) {
        const uint32_t a = GsPixelAddress(bw, gs::kPsmT8, x, y);
        ASSERT_EQ(a, test::ref_byte8(bw, x, y)) << bw << " (" << x << ", " << y << ")";
        seen8.insert(a);
      }
    EXPECT_EQ(seen8.size(), bw * 64u * 128u);
    EXPECT_EQ(*seen8.rbegin(), bw * 64u * 128u - 1);
  }
}

// The reference has no 4-bit swizzle, so only the one-to-one mapping of a single 128 x 128 page is
// checked.
TEST(GsLayout, Psmt4PageHoldsEveryNibbleOnce) {
  std::set<uint32_t> seen;
  for (uint32_t y = 0; y < 128; ++y)
    for (uint32_t x = 0; x < 128; ++x) seen.insert(GsPixelAddress(2, gs::kPsmT4, x, y));
  EXPECT_EQ(seen.size(), 128u * 128u);
  EXPECT_EQ(*seen.rbegin(), 128u * 128u - 1);
}

TEST(GsLayout, OtherStorageModeReportsOnceAndGivesZero) {
  test::BoxRecorder boxes;
  // Two different modes go in, so the single report is not one per mode.
  EXPECT_EQ(GsPixelAddress(1, 2, 5, 5), 0u);
  EXPECT_EQ(GsPixelAddress(1, 27, 9, 9), 0u);
  EXPECT_EQ(boxes.reports("emu", 577), 1u);
}

TEST(GsLayout, ClutEntriesLandWhereCsm1PutsThem) {
  struct Case {
    uint32_t n, x, y;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{7, 7, 0}, Case{8, 0, 1}, Case{15, 7, 1}, Case{16, 8, 0},
                        Case{24, 8, 1}, Case{32, 0, 2}, Case{255, 15, 15}}) {
    EXPECT_EQ(GsClutX(c.n), c.x) << c.n;
    EXPECT_EQ(GsClutY(c.n), c.y) << c.n;
  }
  std::set<uint32_t> pixels;
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t x, y;
    test::ref_clut_pixel(n, &x, &y);
    EXPECT_EQ(GsClutX(n), x) << n;
    EXPECT_EQ(GsClutY(n), y) << n;
    // Numbers the pixels of a 16-wide image; 256 distinct values mean that no two entries share
    // one.
    pixels.insert(y * 16 + x);
  }
  EXPECT_EQ(pixels.size(), 256u);
}

TEST(GsLayout, ColorToArgbSwapsRedAndBlueAndCapsAlpha) {
  // Alpha 0xff is cut to 0x80, while 0x40 and 0x80 below pass unchanged.
  EXPECT_EQ(GsColorToArgb(0xff102030), 0x80302010u);
  EXPECT_EQ(GsColorToArgb(0x40102030), 0x40302010u);
  EXPECT_EQ(GsColorToArgb(0x80000000), 0x80000000u);
  EXPECT_EQ(GsColorToArgb(0x000000ff), 0x00ff0000u);
}

TEST(GsLayout, BitsPerPixelOfTheStorageModes) {
  test::BoxRecorder boxes;
  struct Case {
    uint32_t psm, bits;
  };
  for (const Case& c : {Case{0, 32}, Case{48, 32}, Case{1, 24}, Case{49, 24}, Case{2, 16},
                        Case{10, 16}, Case{50, 16}, Case{58, 16}, Case{19, 8}, Case{27, 8},
                        Case{20, 4}, Case{36, 4}, Case{44, 4}, Case{3, 0}, Case{63, 0}})
    EXPECT_EQ(MiscBitsPerPixel(c.psm), c.bits) << c.psm;
  // Modes 3 and 63 both yield 0 bits, but one report is expected for the two.
  EXPECT_EQ(boxes.reports("misc", 88), 1u);
  // These are the widths of one block in each mode; mode 2 gives 0 although it has 16 bits per
  // pixel.
  EXPECT_EQ(gs::GsMinUploadWidth(gs::kPsmCt32), 8u);
  EXPECT_EQ(gs::GsMinUploadWidth(gs::kPsmT8), 16u);
  EXPECT_EQ(gs::GsMinUploadWidth(gs::kPsmT4), 32u);
  EXPECT_EQ(gs::GsMinUploadWidth(2), 0u);
}

}  // namespace
