// Colour references: plain colours, the area's tables, speeds and delays, looping and one-shot
// tables, emitters handing a one-shot table to their children, and references to absent tables.
#include "fx03_fixture.h"

namespace fx03test {
namespace {

class Colour : public Fx03Fixture {
 protected:
  void SetUp() override {
    Fx03Fixture::SetUp();
    area_tables({true, false});  // table 8 loops, table 9 plays once
  }
  EffectInstance* sprite(uint16_t ref) {
    Desc d = desc(0);
    d.u16(46, ref);
    return fx03_spawn_from_desc(d, 0);
  }
  static uint32_t rgb(const EffectInstance* e) { return e->colour & 0xffffff; }
};

TEST_F(Colour, SpeedAndDelayChooseTheStep) {
  struct Case {
    uint16_t ref;
    std::vector<uint32_t> entries;  // after spawning, then after each update
  };
  const Case cases[] = {
      {0x1108, {0, 16, 32, 48}}, {0x1218, {0, 0, 8, 8, 16}},
      {0x1048, {0, 1, 2, 3}},  // speed 4 steps by 1; delay 0 is 1
      {0x1058, {0, 1, 2, 3}},  // so does any speed above 4
      {0x1038, {0, 2, 4}},       {0x1109, {0x10000, 0x10010, 0x10020}},
  };
  for (const Case& c : cases) {
    EffectInstance* e = sprite(c.ref);
    ASSERT_NE(e, nullptr);
    for (size_t k = 0; k < c.entries.size(); ++k) {
      if (k) update();
      EXPECT_EQ(rgb(e), c.entries[k]) << std::hex << c.ref << " " << k;
      EXPECT_EQ(alpha_of(e), 0x80) << std::hex << c.ref;
    }
    effect_kill_mask(0xffffffff);
    update();
  }
}

TEST_F(Colour, APlainColourAndAnAbsentTableKeepTheDescriptionsColour) {
  for (uint16_t ref : {0x0100, 0x0fff, 0x110a, 0x110f}) {
    EffectInstance* e = sprite(ref);
    ASSERT_NE(e, nullptr);
    update(3);
    EXPECT_EQ(e->colour, 0x80302010u) << std::hex << ref;
  }
}

TEST_F(Colour, ATablePastTheChunksEndIsNotRead) {
  // The block's size cuts table 9 short.
  std::vector<uint8_t> block = fixture::effect_description_block({}, 2);
  const uint32_t at = put(block);
  effect_register_descriptions(at, uint32_t(block.size() - 8));
  EffectInstance* e = sprite(0x1109);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->colour, 0x80302010u);
}

TEST_F(Colour, TheBuiltInTablesAreEmpty) {
  EffectInstance* e = sprite(0x1103);
  ASSERT_NE(e, nullptr);
  update(2);
  EXPECT_EQ(e->colour, 0x80000000u);
}

TEST_F(Colour, ALoopingTableWrapsAndAOneShotTableStopsOnItsLastEntry) {
  EffectInstance* loop = sprite(0x1108);
  EffectInstance* once = sprite(0x1109);
  update(15);
  EXPECT_EQ(rgb(loop), 240u);
  EXPECT_EQ(rgb(once), 0x10000u + 240);
  update();
  EXPECT_EQ(rgb(loop), 0u);
  EXPECT_EQ(rgb(once), 0x10000u + 255);
  update(5);
  EXPECT_EQ(rgb(loop), 80u);
  EXPECT_EQ(rgb(once), 0x10000u + 255);
}

TEST_F(Colour, AnEmitterKeepsAOneShotTablesFirstEntryWhileEachChildPlaysIt) {
  Desc d = desc(1);
  d.u16(4, 0x1).u16(36, 100).u16(54, 0x1109).u16(56, 0x0100).u16(64, 0x0040);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update(2);  // start, then the first burst; a child is stepped in the pass that made it
  ASSERT_EQ(live(48).size(), 1u);
  EffectInstance* first = live(48)[0];
  EXPECT_EQ(rgb(first), 0x10000u + 16);
  update(3);
  EXPECT_EQ(rgb(e), 0x10000u);
  EXPECT_EQ(rgb(first), 0x10000u + 64);
  const auto children = live(48);
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(rgb(children.back()), 0x10000u + 16);
  EXPECT_EQ(alpha_of(children.back()), 0x80);
}

TEST_F(Colour, AnEmitterStepsALoopingTable) {
  Desc d = desc(1);
  d.u16(54, 0x1108);
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update(2);
  EXPECT_EQ(rgb(e), 32u);
}

}  // namespace
}  // namespace fx03test

namespace fx03test {
namespace {

TEST_F(Colour, ABankOffAWordBoundaryIsNotRead) {
  std::vector<uint8_t> block = fixture::effect_description_block({}, 1);
  block.insert(block.end(), 4, 0);
  uint32_t offset;
  std::memcpy(&offset, block.data() + 8, 4);
  ++offset;
  std::memcpy(block.data() + 8, &offset, 4);
  effect_register_descriptions(put(block), uint32_t(block.size()));
  EffectInstance* e = sprite(0x1108);
  ASSERT_NE(e, nullptr);
  update();
  EXPECT_EQ(e->colour, 0x80302010u);
}

}  // namespace
}  // namespace fx03test
