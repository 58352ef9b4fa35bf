// The small areas of stage 0, loaded and run as the program does.
#include <gtest/gtest.h>

#include "area_harness.h"
#include "game/area/ascr_stage0.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

using areatest::AreaHarness;
using areatest::ObjectRow;
using areatest::TriggerRow;

class Stage0Areas : public AreaHarness {};

TEST_F(Stage0Areas, Area000CreatesNothingHoweverManyFramesPass) {
  enter(0x000);
  load();
  frame(10);
  EXPECT_TRUE(objects().empty());
  EXPECT_TRUE(triggers().empty());
}

TEST_F(Stage0Areas, Area014PlacesThePlayerAtItsFixedPointFromEveryDoor) {
  for (uint8_t door : {0, 1, 5}) {
    SCOPED_TRACE(int(door));
    stage_object_set(5, 0xe1);
    enter(0x014, door);
    load();
    const Vec4 at = player_position();
    EXPECT_EQ(at.x, 3065.0f);
    EXPECT_EQ(at.y, 212.0f);
    EXPECT_EQ(at.z, 8030.0f);
    EXPECT_EQ(player_yaw(), 2048);
    EXPECT_EQ(g_AreaState.step, 1);
    EXPECT_EQ(objects(), (std::vector<ObjectRow>{{5, 0xe1, 0, 0, {3250, 320, 7600, 1}}}));
    TearDown();
    SetUp();
  }
}

// The two rooms lead into each other: 005 to 081 door 1, 081 back to 005 door 0.
TEST_F(Stage0Areas, Areas005And081LeadToEachOther) {
  enter(0x005);
  load();
  EXPECT_EQ(triggers(), (std::vector<TriggerRow>{{1, 0x081, 1, 1, 0}}));
  EXPECT_EQ(player_position().x, 1870.0f);
  enter(0x081, 1);
  load();
  EXPECT_EQ(triggers(), (std::vector<TriggerRow>{{1, 0x005, 0, 1, 0}}));
  EXPECT_EQ(player_position().z, 1660.0f);
}

// A door that no entry names puts the player at the zero entry, never past the table.
TEST_F(Stage0Areas, ADoorPastTheEntriesPlacesThePlayerAtTheZeroEntry) {
  enter(0x081, 7);
  load();
  const Vec4 at = player_position();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_EQ(at.y, 0.0f);
  EXPECT_EQ(at.z, 0.0f);
  EXPECT_EQ(player_yaw(), 0);
}

TEST_F(Stage0Areas, Area001HookSetsTheLoadMaskAndRegistersItsTriggers) {
  progress().mask_a = 0x40;  // a bit the last area's hook left: the load clears it first
  for (uint8_t kind : {0x1a, 0x14, 0x16, 0x18, 0xe7}) stage_object_set(5, kind);
  enter(0x001);
  load();
  EXPECT_EQ(progress().mask_a, 0x3f);
  EXPECT_EQ(triggers(), (std::vector<TriggerRow>{{1, 0x002, 0, 2, 0}, {4, 2558, 3073, 1, 0}}));
  const std::vector<ObjectRow> placed = objects();
  ASSERT_EQ(placed.size(), 6u);
  EXPECT_EQ(placed[2], (ObjectRow{5, 0x14, 0, 1, {2150, 1177, 850, 1}}));
  EXPECT_EQ(player_position().z, 1647.0f);
  EXPECT_EQ(player_yaw(), 1024);
  // The stage draws part 1 of its first model alone in the shadow pass.
  const StageScene* scene = stage_scene();
  ASSERT_NE(scene, nullptr);
  ReceiverPartCallback filter = scrfx_callback(scene->callback);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter(0, 0, 1), 2);
  EXPECT_EQ(filter(0, 0, 2), 0);
  EXPECT_EQ(filter(0, 1, 1), 0);
  EXPECT_EQ(filter(1, 0, 1), -1);
}

TEST(Stage0Filters, Area014DrawsOnlyItsChosenPartsInPassOne) {
  struct Case {
    uint32_t pass, model, part;
    int32_t answer;
  } cases[] = {
      {0, 0, 1, -1}, {2, 1, 12, -1}, {1, 1, 12, 1}, {1, 1, 11, 0},
      {1, 0, 1, 1},  {1, 0, 3, 1},   {1, 0, 22, 1}, {1, 0, 12, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ascr_014_stage_filter(c.pass, c.model, c.part), c.answer)
        << c.pass << " " << c.model << " " << c.part;
}

}  // namespace
