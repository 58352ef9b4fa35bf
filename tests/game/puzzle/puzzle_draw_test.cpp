/*
 * Draws puzzle sprites and dimming bands and reads the resulting primitive records back from the
 * draw list in emulated memory. Each table sprite has its own depth, which is also the bucket it
 * lands in, so a test finds a sprite's records by that number. The fixture resets the console and
 * puts the sheet into the global puzzle record, from where the draw calls take it. The expected
 * words are written as the sums that pack them, so they show the record's layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_record.h"
#include "puzzle_test_support.h"

namespace {
uint32_t w32(const uint8_t* r, int at) {
  // Copied as bytes, so that a word can be read from the record without aliasing or alignment
  // trouble.
  uint32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}

// Records of a bucket of the layer-12 list, last inserted first.
std::vector<const uint8_t*> bucket(uint32_t n) {
  const PrimList& l = g_PrimLists[kPrimListMain];
  std::vector<const uint8_t*> out;
  uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
  const uint32_t next_bucket = l.current + 4 * (n + 1);
  // A bucket's chain runs on into the head of the next bucket, so that address marks its end just
  // as a zero link does.
  while (link && link != next_bucket) {
    const auto* r = emu::to_ptr<uint8_t>(link);
    out.push_back(r);
    // The top bit of a record's first word is a mark and not part of the address, so it must be
    // masked off before following the link.
    link = w32(r, 0) & 0x7fffffff;
  }
  return out;
}

constexpr uint32_t kSheet = 0x123450;
// A plain sprite, a blended one, one of an unknown kind and a turned one.
const PuzzleSprite kTable[4] = {
    {8, 0, 0x0203, 0, 0, 100, 50, 40, 16, 32, 64, 48, 0x10, 0x20, 0x30, 0x80},
    {8, 0, 0x0001, 1, 0, 0, 0, 41, 0, 0, 8, 8, 1, 2, 3, 0x40},
    {9, 0, 0x0001, 0, 0, 0, 0, 42, 0, 0, 8, 8, 1, 2, 3, 0x40},
    {17, 0, 0x0005, 0, 0, 0, 0, 43, 0, 0, 20, 10, 1, 2, 3, 0x80},
};

class PuzzleDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    puzzle_test_reset_console();
    puzzle_record() = PuzzleRecord{};
    puzzle_record().sprite_sheet = kSheet;
  }
};
}  // namespace

TEST_F(PuzzleDraw, PlainSpriteFillsTheSpriteRecordWordForWord) {
  puzzle_sprite_draw(kTable, 0, 0x77, 5, -3);
  auto recs = bucket(40);
  ASSERT_EQ(recs.size(), 1u);
  const uint8_t* r = recs[0];
  EXPECT_EQ(w32(r, 0) & 0x80000000u, 0x80000000u);
  EXPECT_EQ(w32(r, 4), 0x20280116u);
  // Red 0x10, green 0x20, blue 0x30 and alpha 0x80 from the table, with red in the lowest byte.
  EXPECT_EQ(w32(r, 8), 0x80302010u);
  EXPECT_EQ(r[15], 0x80);
  EXPECT_EQ(w32(r, 16), kSheet);
  // The low half comes from the table and the high half, 0x77, from the call.
  EXPECT_EQ(w32(r, 20), 0x00770203u);
  EXPECT_EQ(w32(r, 24), ((32u << 16) | 16u) * 16);
  EXPECT_EQ(w32(r, 28), (((32u + 48) << 16) | (16u + 64)) * 16);
  // The offset is added to the table's place: x is 100 + 5 = 105 and y is 50 - 3 = 47. Both are
  // moved to the screen origin; x is in sixteenths, and the shift by 19 puts y into the upper half
  // in eighths.
  EXPECT_EQ(w32(r, 32), (((105u + 0x700) * 16) & 0xffff) | ((47u + 0xf20) << 19));
  EXPECT_EQ(w32(r, 36), 40u);
  EXPECT_EQ(w32(r, 40), ((48u << 16) | 64u) * 16);
}

TEST_F(PuzzleDraw, BlendedSpriteCarriesTheBlendRule) {
  puzzle_sprite_draw(kTable, 1, 0, 0, 0);
  auto recs = bucket(41);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(w32(recs[0], 4), 0x20280156u + 0x22000u);
  EXPECT_EQ(recs[0][15], 0x40);
}

TEST_F(PuzzleDraw, OnlyPlainSpritesAreDrawnByThePlainForms) {
  puzzle_sprite_draw(kTable, 2, 0, 0, 0);
  puzzle_sprite_draw(kTable, 3, 0, 0, 0);
  // The plain calls refuse the kinds 9 and 17, and the turned call refuses the plain kind 8. The
  // three sprites use different buckets, so each refusal is seen separately.
  puzzle_sprite_draw_turned(kTable, 0, 0, 0, 0, 0);
  EXPECT_TRUE(bucket(42).empty());
  EXPECT_TRUE(bucket(43).empty());
  EXPECT_TRUE(bucket(40).empty());
}

TEST_F(PuzzleDraw, SizedAndAtFormsMoveAndStretchButKeepTheTexture) {
  puzzle_sprite_draw_sized(kTable, 0, 0, 0, 0, 128, -1);
  puzzle_sprite_draw_at(kTable, 0, 0, 10, 20, 1, 2);
  auto recs = bucket(40);
  ASSERT_EQ(recs.size(), 2u);
  // The bucket lists the newest record first, so the second call's record comes first.
  const uint8_t* at = recs[0];
  const uint8_t* sized = recs[1];
  // A height of -1 keeps the table's 48 while the width becomes 128. The texture's end stays at 16
  // + 64, so the picture is stretched and not repeated.
  EXPECT_EQ(w32(sized, 40), ((48u << 16) | 128u) * 16);
  EXPECT_EQ(w32(sized, 28), (((32u + 48) << 16) | (16u + 64)) * 16);
  EXPECT_EQ(w32(at, 32), (((11u + 0x700) * 16) & 0xffff) | ((22u + 0xf20) << 19));
  EXPECT_EQ(w32(at, 40), ((48u << 16) | 64u) * 16);
}

TEST_F(PuzzleDraw, TurnedSpriteTurnsItsCornersAboutTheCentre) {
  // A quarter turn moves the top-left corner of a 20 x 10 sprite at (100, 100), centre
  // (110, 105), to (115, 95).
  puzzle_sprite_draw_turned(kTable, 3, 0, 100, 100, 1024);
  auto recs = bucket(43);
  ASSERT_EQ(recs.size(), 1u);
  const uint8_t* r = recs[0];
  EXPECT_EQ(w32(r, 4) >> 26, 17u);
  // The corner lies at (-10, -5) from the centre, and the quarter turn takes it to (5, -10): 110 +
  // 5 = 115 and 105 - 10 = 95. An angle of 1024 is a quarter, so a full turn is 4096.
  const uint32_t top_left = w32(r, 32);
  EXPECT_EQ(top_left & 0xffff, (115u + 0x700) * 16);
  EXPECT_EQ(top_left >> 16, (95u + 0xf20) * 8);
  EXPECT_EQ(w32(r, 36), 43u);
}

TEST_F(PuzzleDraw, DimBandsCoverTheUpperOrLowerScreen) {
  puzzle_dim_band(0, 0x50);
  puzzle_dim_band(1, 0x30);
  auto recs = bucket(0);
  ASSERT_EQ(recs.size(), 2u);
  const uint8_t* lower = recs[0];
  const uint8_t* upper = recs[1];
  EXPECT_EQ(w32(upper, 4) >> 26, 6u);
  EXPECT_EQ(upper[15], 0x50);
  EXPECT_EQ(w32(upper, 16), 0x7000u | (0x7900u << 16));
  EXPECT_EQ(w32(upper, 24), (137u * 16) << 16 | 512u * 16);
  EXPECT_EQ(lower[15], 0x30);
  // The lower band starts 137 lines down, exactly where the upper one ends, and is 311 high.
  // Together they cover 448 lines without a gap or an overlap.
  EXPECT_EQ(w32(lower, 16), 0x7000u | ((0x7900u + 137 * 8) << 16));
  EXPECT_EQ(w32(lower, 24), (311u * 16) << 16 | 512u * 16);
}
