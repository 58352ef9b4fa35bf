#include "game/object/area_zone.h"

#include <gtest/gtest.h>

#include <cstring>

#include "emu/memory/console_memory.h"
#include "fixtures/zone_table_builder.h"
#include "game/object/object_services.h"
#include "platform/os/message_box.h"

namespace {

using fixture::ZoneSpec;

Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

ZoneSpec rect_zone(int index, uint8_t material, float x0, float z0, float x1, float z1,
                   float h0 = 0.0f, float h1 = 100.0f) {
  ZoneSpec z;
  z.index = index;
  z.material = material;
  z.height0 = h0;
  z.height1 = h1;
  fixture::zone_rect(z, x0, z0, x1, z1);
  return z;
}

class AreaZones : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    area_zone_table_clear();
  }
  void TearDown() override { area_zone_table_clear(); }

  // Copies the table into console memory and makes it current.
  AreaZone* load(const std::vector<ZoneSpec>& zones) {
    auto bytes = fixture::zone_table(zones);
    void* at = emu::console_static_bytes(bytes.size(), 16);
    std::memcpy(at, bytes.data(), bytes.size());
    area_zone_table_set(emu::to_addr(at));
    return static_cast<AreaZone*>(at);
  }
};

TEST_F(AreaZones, ContainsTakesEdgesAndHeightEndsAsInside) {
  const AreaZone z = [] {
    auto bytes = fixture::zone_table({rect_zone(1, 0, 0, 0, 100, 200, 10, 60)});
    AreaZone r;
    std::memcpy(&r, bytes.data() + 44, sizeof r);
    return r;
  }();
  struct Case {
    Vec4 p;
    int32_t inside;
  } cases[] = {
      {pt(50, 30, 100), 1},    {pt(0, 30, 100), 1},       // on the x0 edge
      {pt(100, 30, 200), 1},   {pt(-0.01f, 30, 100), 0},  // a corner; just outside
      {pt(50, 30, 200.5f), 0}, {pt(50, 10, 100), 1},      // beyond z1; at height 0
      {pt(50, 60, 100), 1},    {pt(50, 60.5f, 100), 0},   // at height 1; above it
      {pt(50, 9.5f, 100), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(area_zone_contains(c.p, z), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST_F(AreaZones, HeightsInEitherOrderAndEqualHeightsHoldAFiftyUnitBandAbove) {
  AreaZone* t =
      load({rect_zone(1, 5, 0, 0, 100, 100, 60, 10), rect_zone(2, 6, 0, 0, 100, 100, 40, 40)});
  struct Case {
    int zone;
    float y;
    int32_t inside;
  } cases[] = {{1, 30, 1}, {1, 5, 0},  {1, 65, 0},  // reversed range
               {2, 40, 1}, {2, 90, 1}, {2, 90.5f, 0}, {2, 39.5f, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(area_zone_contains(pt(50, c.y, 50), t[c.zone]), c.inside) << c.zone << " " << c.y;
}

TEST_F(AreaZones, WithoutATableQueriesGiveTheirDefaultsAndSettersDoNothing) {
  EXPECT_EQ(area_zone_material_at(pt(1, 2, 3)), 0x0A0Fu);
  EXPECT_EQ(area_zone_flagged_at(pt(0, 0, 0), pt(100, 0, 100)), -1);
  area_zone_enable(1, 1);
  area_zone_adjust(1, kZoneAdjustHeights, 5.0f);
  EXPECT_EQ(area_zone_table(), 0u);
}

TEST_F(AreaZones, MaterialComesFromTheFirstEnabledZoneHoldingThePoint) {
  ZoneSpec zone0;
  zone0.index = 0;
  zone0.enabled = 0;
  zone0.material = 7;
  ZoneSpec off = rect_zone(1, 3, 0, 0, 100, 100);
  off.enabled = 0;
  load({zone0, off, rect_zone(2, 253, 0, 0, 50, 100),  // special: zone 0's material
        rect_zone(3, 9, 0, 0, 100, 100), rect_zone(4, 11, 0, 0, 100, 100)});
  struct Case {
    Vec4 p;
    uint32_t code;
  } cases[] = {
      {pt(75, 50, 50), (9u << 16) | 0x0A0F},   // zone 1 is off, zone 3 comes before zone 4
      {pt(25, 50, 50), (7u << 16) | 0x0A0F},   // the special zone decides: zone 0's material
      {pt(500, 50, 50), (7u << 16) | 0x0A0F},  // in no zone
      {pt(75, 500, 50), (7u << 16) | 0x0A0F},  // above every zone
  };
  for (const auto& c : cases) EXPECT_EQ(area_zone_material_at(c.p), c.code) << c.p.x;
}

TEST_F(AreaZones, FlaggedSegmentMeetsSpecialZonesInXzOnly) {
  ZoneSpec off = rect_zone(1, 255, 0, 0, 1000, 1000);
  off.enabled = 0;
  load({off, rect_zone(2, 100, 0, 0, 1000, 1000),  // not special
        rect_zone(3, 254, 100, 100, 200, 200), rect_zone(4, 253, 300, 100, 400, 200)});
  struct Case {
    Vec4 a, b;
    int32_t special;
  } cases[] = {
      {pt(50, 0, 150), pt(150, 0, 150), 2},        // crosses an edge of zone 3
      {pt(120, -999, 120), pt(180, 999, 180), 2},  // wholly inside; heights are not tested
      {pt(50, 0, 150), pt(350, 0, 150), 2},        // meets zone 3 first
      {pt(250, 0, 150), pt(350, 0, 150), 1},       // only zone 4
      {pt(200, 0, 50), pt(200, 0, 100), 2},        // touches a corner
      {pt(50, 0, 50), pt(90, 0, 90), -1},          // near, but short of it
      {pt(250, 0, 50), pt(250, 0, 250), -1},       // between the two
  };
  for (const auto& c : cases)
    EXPECT_EQ(area_zone_flagged_at(c.a, c.b), c.special) << c.a.x << "," << c.a.z;
}

TEST_F(AreaZones, EnableAndAdjustMoveTheZoneInPlace) {
  AreaZone* t = load({rect_zone(1, 4, 0, 0, 100, 100, 10, 30)});
  const Vec4 p = pt(150, 45, 150);
  EXPECT_EQ(area_zone_material_at(p) >> 16, 0u);
  area_zone_adjust(1, kZoneAdjustX, 100.0f);
  area_zone_adjust(1, kZoneAdjustZ, 100.0f);
  area_zone_adjust(1, kZoneAdjustHeights, 20.0f);  // 30..50
  EXPECT_EQ(area_zone_material_at(p) >> 16, 4u);
  area_zone_adjust(1, kZoneAdjustSetHeight, 50.0f);  // 50..70: the range keeps its size
  EXPECT_FLOAT_EQ(t[1].height[0], 50.0f);
  EXPECT_FLOAT_EQ(t[1].height[1], 70.0f);
  EXPECT_EQ(area_zone_material_at(p) >> 16, 0u);
  area_zone_adjust(1, kZoneAdjustSetHeight, 40.0f);
  EXPECT_EQ(area_zone_material_at(p) >> 16, 4u);
  area_zone_enable(1, 0);
  EXPECT_EQ(area_zone_material_at(p) >> 16, 0u);
}

TEST_F(AreaZones, BadIndicesCommandsAndTablesAreReportedAndChangeNothing) {
  AreaZone* t = load({rect_zone(1, 4, 0, 0, 100, 100, 10, 30)});
  const auto before = fixture::zone_table({rect_zone(1, 4, 0, 0, 100, 100, 10, 30)});
  os::reset_message_box_count();
  area_zone_enable(32, 1);
  area_zone_enable(-1, 1);
  area_zone_adjust(32, kZoneAdjustHeights, 1.0f);
  area_zone_adjust(1, 0x11, 500.0f);  // no caller moves a zone to a position
  EXPECT_EQ(std::memcmp(t, before.data(), before.size()), 0);
  EXPECT_EQ(os::message_box_count(), 2);  // one site for the indices, one for the command

  // A table that does not fit in its region is no table.
  os::reset_message_box_count();
  area_zone_table_set(emu::kMainSize - 100);
  EXPECT_EQ(area_zone_table(), 0u);
  EXPECT_EQ(area_zone_material_at(pt(50, 20, 50)), 0x0A0Fu);
  EXPECT_EQ(os::message_box_count(), 1);
}

}  // namespace
