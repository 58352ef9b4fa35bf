#include <gtest/gtest.h>

#include "class/c_scene2d.h"
#include "fog_doubles.h"
#include "game/flow/flow_services.h"
#include "game/flow/fog.h"
#include "game/stage/fog_view.h"
#include "game/stage/stage_services.h"
#include "game/stage/stage_slot.h"
#include "game/stage/view.h"

namespace {

using fog_doubles::calls;

struct FogCase {
  uint16_t area;
  uint32_t colour;  // the fog word r | g << 8 | b << 16
  float distance;
  bool fill;
  uint8_t fill_r, fill_g, fill_b, fill_param;
};

// The telling rows, rows without fog, and codes that find no record (beyond a stage's
// records, the stage without records, a stage beyond the table).
const FogCase kCases[] = {
    {0x020, 0x506464, 0.45f, true, 0, 0, 0, 0},
    {0x021, 0x87aaaa, 0.65f, true, 40, 40, 30, 10},
    {0x72C, 0x323c00, 3.2f, true, 0, 0, 0, 0},
    {0x822, 0x000000, 1.0f, true, 130, 100, 50, 8},
    {0xB00, 0x8c6432, 1.27f, true, 0, 50, 100, 25},
    {0x000, 0, kFogDistanceNone, false, 0, 0, 0, 0},
    {0x078, 0, kFogDistanceNone, false, 0, 0, 0, 0},  // stage 0 has 120 records
    {0xE03, 0, kFogDistanceNone, false, 0, 0, 0, 0},  // stage 0xE has 3
    {0xD00, 0, kFogDistanceNone, false, 0, 0, 0, 0},
    {0xF00, 0, kFogDistanceNone, false, 0, 0, 0, 0},
    {0xFFFF, 0, kFogDistanceNone, false, 0, 0, 0, 0},
};

TEST(AreaFog, EachAreaGetsItsFogWordDistanceAndFill) {
  for (const FogCase& c : kCases) {
    SCOPED_TRACE(c.area);
    g_FogColour = 0xdeadbeef;
    view_object()->fog_distance = -1.0f;
    calls() = {};
    calls().fill.on = !c.fill;  // what the set-up must change
    area_fog_setup(c.area);
    EXPECT_EQ(g_FogColour, c.colour);
    EXPECT_FLOAT_EQ(view_object()->fog_distance, c.distance);
    EXPECT_EQ(view_object()->fog_colour, g_FogColour);
    EXPECT_EQ(calls().fill.on, c.fill);
    EXPECT_EQ(calls().fill.zero, 0);
    EXPECT_EQ(calls().fill.r, c.fill_r);
    EXPECT_EQ(calls().fill.g, c.fill_g);
    EXPECT_EQ(calls().fill.b, c.fill_b);
    EXPECT_EQ(calls().fill.param, c.fill_param);
  }
}

TEST(AreaFog, RecordsEndAtTheirStagesCount) {
  EXPECT_NE(area_fog_record(0x077), nullptr);
  EXPECT_EQ(area_fog_record(0x078), nullptr);
  EXPECT_NE(area_fog_record(0xB00 + 163), nullptr);
  EXPECT_EQ(area_fog_record(0xB00 + 164), nullptr);
  EXPECT_EQ(area_fog_record(0xD00), nullptr);
}

// Only the loaded stage slots get the fog colour in their header packets.
TEST(AreaFog, OnlyLoadedStageSlotsGetTheFogColour) {
  static uint8_t loaded = 0;
  stage_slots_set_source([] { return StageSlotTable{nullptr, &loaded}; });
  for (uint8_t count : {0, 1, 2}) {
    SCOPED_TRACE(int(count));
    loaded = count;
    calls() = {};
    area_fog_setup(0x020);
    std::vector<int32_t> want;
    for (int32_t i = 0; i < count; ++i) want.push_back(i);
    EXPECT_EQ(calls().slots, want);
  }
  stage_slots_set_source(nullptr);
}

}  // namespace
