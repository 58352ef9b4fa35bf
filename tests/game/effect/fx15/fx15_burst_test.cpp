/*
 * Checks what a burst of family 15 turns into. fx15_spawn takes one packed word and makes a burst
 * instance; the next frame() runs it, and it leaves behind puffs, debris with trails, or a spray
 * requested from family 0. Puffs and debris are counted by id, whereas sprays are read from the
 * shared burst list. Categories let a test end one case's effects before it starts the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../fx_family_fixture.h"
#include "base/calc.h"
#include "burst_record.h"
#include "game/effect/color_cycle.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_child.h"

namespace {

using fxtest::FamilyTest;

// An id holds the kind in its top byte and the family in the next: 0x30030002 is kind 0x30 of
// family 3, and 0x010F0000 is kind 1 of family 15.
constexpr uint32_t kPuff = 0x30030002;
constexpr uint32_t kDebris = 0x010F0000, kDebrisB = 0x050F0000;
constexpr uint32_t kTrail = 0x020F0002;

// Packs the spawn word from the low byte up: row, colour table, mode, options. For example,
// packed(8, 0, 1, 0) is 0x00010008, row 8 sideways. In the options, 0x03 gives debris with trails,
// 0x04 sparks, and 0x08 leaves out the puffs.
uint32_t packed(uint8_t row, uint8_t table, uint8_t mode, uint8_t options) {
  return uint32_t(row) | uint32_t(table) << 8 | uint32_t(mode) << 16 | uint32_t(options) << 24;
}

class Burst : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The list is static and outlives a test, so bursts left by an earlier one would spoil the
    // counts.
    fxtest::bursts().clear();
  }
  const Vec4 at{0, 100, 0, 1};
};

TEST_F(Burst, EventCategoryBurstOfRow8MakesOnlyPuffsFromTheSecondWord) {
  ASSERT_EQ(fx15_spawn(2, 8, &at, nullptr), 1);
  ASSERT_EQ(count(0x040F0002), 1u);
  // Category 2 must draw its random numbers from the second word. The first word is kept here to
  // show that the burst leaves it untouched.
  const uint32_t first_word = g_System.fast_random[0];
  frame();
  EXPECT_EQ(g_System.fast_random[0], first_word);
  EXPECT_NE(g_System.fast_random[1], kFastRandStart);
  const size_t puffs = count(kPuff);
  EXPECT_GE(puffs, 52u);
  EXPECT_LE(puffs, 55u);
  EXPECT_EQ(count(kDebrisB) + count(kDebris), 0u);
  EXPECT_TRUE(fxtest::bursts().empty());
  EXPECT_EQ(active(), puffs);  // the burst itself is gone
}

// Row 8 makes 52 to 55 puffs round (mode 0); sideways (mode 1) and along a direction (mode 2,
// also what a given direction makes) half again as many.
TEST_F(Burst, SidewaysAndDirectedBurstsMakeHalfAgainAsManyPuffs) {
  const Vec4 up{0, 1, 0, 0};
  // Half again as many is 52 * 3 / 2 = 78 at least, and 55 * 3 / 2 = 82.5, cut to 82, at most. The
  // last case has mode 0 but passes a direction, which gives it the count of mode 2.
  const struct {
    uint8_t mode;
    const Vec4* direction;
    size_t least, most;
  } cases[] = {{0, nullptr, 52, 55}, {1, nullptr, 78, 82}, {2, nullptr, 78, 82}, {0, &up, 78, 82}};
  for (const auto& c : cases) {
    // Clears the puffs of the case before, which would otherwise be added to this one's count.
    effect_end_category(2);
    frame();
    ASSERT_EQ(count(kPuff), 0u);
    ASSERT_EQ(fx15_spawn(2, packed(8, 0, c.mode, 0), &at, c.direction), 1);
    frame();
    const size_t puffs = count(kPuff);
    EXPECT_GE(puffs, c.least) << int(c.mode) << " " << (c.direction != nullptr);
    EXPECT_LE(puffs, c.most) << int(c.mode) << " " << (c.direction != nullptr);
  }
}

TEST_F(Burst, Row0WithDebrisAndTrailsMakesFiveTrailedPieces) {
  fx15_spawn(0x80, packed(0, 0, 0, 0x03), &at, nullptr);
  frame();
  EXPECT_GE(count(kPuff), 4u);
  EXPECT_LE(count(kPuff), 7u);
  EXPECT_EQ(count(kDebris), 5u);
  EXPECT_EQ(count(kTrail), 5u);
  for (EffectInstance* d : live(kDebris)) {
    EXPECT_EQ(d->category, 0x80u);
    // Only the length of the velocity is tested, so each piece may fly its own way.
    const float speed = std::sqrt(d->velocity.x * d->velocity.x +
                                  d->velocity.y * d->velocity.y + d->velocity.z * d->velocity.z);
    EXPECT_GE(speed, 5.2f - 1e-3f);
    EXPECT_LE(speed, 5.5f + 1e-3f);
  }
}

TEST_F(Burst, NoPuffsAndNoOtherOptionMakesNothing) {
  fx15_spawn(0x80, packed(3, 0, 0, 0x08), &at, nullptr);
  frame();
  EXPECT_EQ(active(), 0u);
  EXPECT_TRUE(fxtest::bursts().empty());
}

TEST_F(Burst, ARowPastTheTableMakesNothing) {
  // Row 24 is refused by the spawn itself: it returns 0 and no burst exists even before a frame
  // has run.
  EXPECT_EQ(fx15_spawn(0x80, packed(24, 0, 0, 0x07), &at, nullptr), 0);
  EXPECT_EQ(active(), 0u);
}

TEST_F(Burst, KindsThreeAndSevenStayUntilTheirCategoryEnds) {
  for (uint32_t id : {0x030F0002u, 0x070F0002u}) {
    ASSERT_NE(effect_create(id, 0x80), nullptr);
  }
  for (int f = 0; f < 5; ++f) frame();
  EXPECT_EQ(active(), 2u);
  // No frame follows, so ending the category has to remove both instances at once.
  effect_end_category(0x80);
  EXPECT_EQ(active(), 0u);
}

TEST_F(Burst, PuffsGrowWithTheRowAndComeToRestOverTheirLife) {
  struct Row {
    uint8_t row;
    uint16_t least, most;
  };
  // Row 14's random part takes 7 bits: over its 88 puffs some pass the 6 bits' range.
  for (const Row r : {Row{0, 12, 12}, Row{14, 68, 68 + 127}, Row{15, 72, 72 + 127}}) {
    fx15_spawn(0x80, packed(r.row, 0, 0, 0), &at, nullptr);
    frame();
    uint16_t largest = 0;
    for (EffectInstance* p : live(kPuff)) {
      // Family 3 has stepped each puff once in that frame: its scale grew by its speed once and
      // one update of its life is gone.
      const auto& c = *reinterpret_cast<const Fx03ChildFields*>(p->parameters);
      // Takes back the one step of growth to get the scale the puff was made with.
      const auto made_scale = uint16_t(p->scale - c.scale_speed);
      largest = std::max(largest, made_scale);
      EXPECT_GE(made_scale, r.least) << int(r.row);
      EXPECT_LE(made_scale, r.most) << int(r.row);
      // Horizontally the drag takes the whole velocity away over the puff's life.
      EXPECT_NEAR(p->acceleration.x * (c.life + 1), -p->velocity.x, 1e-3) << int(r.row);
      EXPECT_NEAR(p->acceleration.z * (c.life + 1), -p->velocity.z, 1e-3) << int(r.row);
    }
    // With only 6 random bits the largest scale would be 68 + 63 = 131, so a puff above that shows
    // that the seventh bit is used.
    if (r.row == 14) EXPECT_GT(largest, 68 + 63);
    // Without this the next row's loop would also test these puffs, against the wrong range.
    effect_end_category(0x80);
  }
}

// Rows 18-21 are rows 3, 7, 11 and 15 with puffs that take longer: they make as many puffs.
TEST_F(Burst, TheLongPuffRowsMakeThePuffsOfRowsThreeSevenElevenAndFifteen) {
  struct Row {
    uint8_t row;
    size_t least, most;
  };
  for (const Row r : {Row{18, 22, 25}, Row{19, 46, 49}, Row{20, 70, 73}, Row{21, 94, 97}}) {
    effect_end_category(0x80);
    frame();
    ASSERT_EQ(fx15_spawn(0x80, packed(r.row, 0, 0, 0), &at, nullptr), 1);
    frame();
    EXPECT_GE(count(kPuff), r.least) << int(r.row);
    EXPECT_LE(count(kPuff), r.most) << int(r.row);
  }
}

struct SparkCase {
  uint8_t mode;
  bool direction;
  uint32_t spreads;
  uint32_t least_c, most_c;  // row 0
};

class Sparks : public Burst, public ::testing::WithParamInterface<SparkCase> {};

TEST_P(Sparks, SprayThroughFamilyZeroWithTheModesCountsAndSpreads) {
  const SparkCase c = GetParam();
  const Vec4 up_right{1, 1, 0, 0};
  fx15_spawn(0x80, packed(0, 0, c.mode, 0x04), &at, c.direction ? &up_right : nullptr);
  frame();
  ASSERT_EQ(fxtest::bursts().size(), 1u);
  const fxtest::BurstCall& b = fxtest::bursts()[0];
  // The fixed parts add up to 0x05010200, and what remains is the random count. A value of
  // 0x05010218 leaves 0x18, or 24. Should a fixed part differ, the unsigned difference falls
  // outside the narrow range and the test fails.
  const uint32_t c_part = b.counts - (0x200 + 0x10000 + 0x5000000);
  EXPECT_GE(c_part, c.least_c);
  EXPECT_LE(c_part, c.most_c);
  EXPECT_EQ(b.spreads, c.spreads);
  // A given direction decides the angles whatever the mode; without one they depend on the mode
  // alone.
  const uint32_t angles =
      c.direction ? calc_vec_to_angles(up_right) : (c.mode == 1 ? 0x0C00u : 0u);
  EXPECT_EQ(b.angles, angles);
  EXPECT_EQ(b.colour, 0x7F3080FFu);
  EXPECT_EQ(b.draw, 0x01010000u);
  EXPECT_EQ(b.category, 0x80u);
  EXPECT_FLOAT_EQ(b.gravity.y, -0.1f);
  EXPECT_GE(b.speed, 2.96f);
  EXPECT_LE(b.speed, 2.96f + 0.48f);
  EXPECT_EQ(count(kDebris), 0u);
}

// The third case has mode 0 like the first, yet its direction narrows the spreads and lowers the
// count from 24-27 to 16-19.
INSTANTIATE_TEST_SUITE_P(Modes, Sparks,
                         ::testing::Values(SparkCase{0, false, 0x0FFF07FF, 24, 27},
                                           SparkCase{1, false, 0x0FFF07FF, 16, 19},
                                           SparkCase{0, true, 0x03FF03FF, 16, 19}));

// The colour tables of the puffs: the built-in ones, the area's within its block, and none.
class PuffColours : public Burst {
 protected:
  // The reference points into the puff's own parameters, so use it only while that puff is alive
  // and before its category is ended.
  const Fx03ChildFields& first_puff() {
    EXPECT_FALSE(live(kPuff).empty());
    return *reinterpret_cast<const Fx03ChildFields*>(live(kPuff)[0]->parameters);
  }
  // Builds a description block with the given number of colour tables, copies it to console memory
  // and registers it. This must come before the spawn, since the puffs look up their table there.
  void area_block(uint32_t colour_entries) {
    const std::vector<uint8_t> block = fixture::effect_description_block({}, colour_entries);
    const uint32_t at = fxtest::console_bytes(block);
    effect_register_descriptions(at, uint32_t(block.size()));
    ASSERT_EQ(g_EffectManager.descriptions.addr, at);
  }
};

TEST_F(PuffColours, AreaTableInsideTheBlockStartsTheCycle) {
  area_block(2);
  // Tables 0 to 7 are the built-in ones and the area's start at 8, so 9 is the area's table 1. It
  // lies 1 * 1032 bytes in, and its colours begin 4 bytes after that.
  fx15_spawn(0x80, packed(0, 9, 0, 0), &at, nullptr);
  frame();
  const Fx03ChildFields& c = first_puff();
  const uint32_t table = g_EffectManager.description_sub.addr + 1032;
  EXPECT_EQ(c.color_cycle.table.addr, table + 4);
  EXPECT_EQ(c.color_cycle.flags & 0x7f, 0x41);
  EXPECT_EQ(c.color_cycle.step, 8);
  // The puff takes its low 24 bits from the table's first colour, while the alpha of 0x4F does not
  // come from the table.
  EXPECT_EQ(live(kPuff)[0]->colour,
            (emu::to_ptr<uint32_t>(table + 4)[0] & 0xffffff) | 0x4F000000u);
  EXPECT_EQ(c.alpha_max, 0x4F);
  EXPECT_EQ(live(kPuff)[0]->state[0], kFx03ChildHold);
  EXPECT_EQ(c.life, c.fade_counter + c.fade_out + 4);
}

TEST_F(PuffColours, TableOutsideTheBlockOrNoColourEntriesLeaveTheBurstsColour) {
  // Table 8 + 2 is the area's table 2. A block of two entries has only tables 0 and 1, and one of
  // zero entries has none, so both must leave the colour cycle unset.
  for (uint32_t entries : {2u, 0u}) {
    area_block(entries);
    fx15_spawn(0x80, packed(0, 8 + 2, 0, 0), &at, nullptr);
    frame();
    const Fx03ChildFields& c = first_puff();
    EXPECT_EQ(c.color_cycle.flags, 0) << entries;
    EXPECT_EQ(c.color_cycle.table.addr, 0u) << entries;
    EXPECT_EQ(live(kPuff)[0]->colour, 0x4F000000u) << entries;
    effect_end_category(0x80);
  }
}

TEST_F(PuffColours, BuiltInTablesColourTheFirstEight) {
  // Table 3 is below 8 and so is built in, at 3 * 1032 + 4 = 3100 bytes from the start of the
  // colour animation data.
  fx15_spawn(0x80, packed(16, 3, 0, 0), &at, nullptr);
  frame();
  const Fx03ChildFields& c = first_puff();
  EXPECT_EQ(c.color_cycle.table.addr,
            g_EffectManager.colour_animation.addr + 3 * 1032 + 4);
  EXPECT_EQ(c.color_cycle.step, 16);  // row 16's short puffs
}

}  // namespace
