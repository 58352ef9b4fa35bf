/*
 * Checks the steps of one area frame, their order, and what committing an area change does. Each
 * test sets g_AreaState, the game flags and the doubles, makes the call, and reads the doubles'
 * log or the changed state. The script callback works as a probe in the middle of the frame: it
 * can note values that later steps will change, or set values those steps use.
 */
#include <gtest/gtest.h>

#include "area_world.h"
#include "class/c_sway.h"
#include "emu/memory/console_memory.h"
#include "game/area_control/area_control.h"
#include "game/flow/trigger_records.h"

namespace {

using area_test::AreaWorld;
using area_test::g_doubles;

TEST_F(AreaWorld, TheFrameSwitchesGroup20ByFlag130BeforeTheScript) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    area_test::reset();
    area_test::set_script_area(0x210);
    g_AreaState.area = 0x210;
    if (on)
      game_flag_set(130);
    else
      game_flag_clear(130);
    // The sway steps after the script: the script still sees its output of before the frame.
    sway_start_preset1(0);
    // Taken after the sway has started. If the script sees this same value and it differs once the
    // frame is over, the sway stepped within the frame but after the script.
    const float before = scene_sway.output_a.x;
    float seen = -1.0f;
    g_doubles.on_script = [&] { seen = scene_sway.output_a.x; };
    area_frame(&g_AreaState);
    // The callback holds a reference to the local variable seen, so it is removed before that goes
    // out of scope.
    g_doubles.on_script = nullptr;
    EXPECT_EQ(area_test::names(), (std::vector<std::string>{"collision_group_move", "script"}));
    EXPECT_EQ(seen, before);
    EXPECT_NE(scene_sway.output_a.x, before);
    const area_test::Call* group = area_test::find("collision_group_move");
    ASSERT_NE(group, nullptr);
    // Flag 130 shows in the end mode alone: 1 when set, 2 when clear.
    EXPECT_EQ(group->args, (std::vector<double>{20, 1, 0, 0, 0, on ? 1.0 : 2.0, 0, 0, 0, 0, 0, 0}));
  }
}

// The scale follows the water level the script set in the same frame; it is not clamped.
TEST_F(AreaWorld, TheMotionScaleFollowsTheWaterInItsTwoAreas) {
  // Each area's scale lies on a straight line through two points. In 0x404 it falls by 0.2 for
  // every 90 of water from 670 to 760, so 1120, which is 360 higher than 760, gives 0.4 - 0.8 =
  // -0.4. Areas 0x405 and 0x70D keep the 0.25 they start with.
  struct Case {
    uint16_t code;
    float water;
    float scale;
  } cases[] = {
      {0x404, 760.0f, 0.4f},   {0x404, 670.0f, 0.6f},  {0x404, 1120.0f, -0.4f},
      {0x70C, 1650.0f, 0.6f},  {0x70C, 3000.0f, 0.4f}, {0x405, 760.0f, 0.25f},
      {0x70D, 3000.0f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    g_AreaState.area = c.code;
    // With the level at 0 before the script, a scale worked out too early would miss the expected
    // value.
    g_AreaState.water_level = 0.0f;
    g_AreaState.motion_scale = 0.25f;
    area_test::set_script_area(c.code);
    g_doubles.on_script = [&] { g_AreaState.water_level = c.water; };
    area_frame(&g_AreaState);
    EXPECT_NEAR(g_AreaState.motion_scale, c.scale, 1e-5f);
  }
}

TEST_F(AreaWorld, StageBFramesRequestTheBannerOfTheTriggerThePlayerStandsIn) {
  uint8_t* record = static_cast<uint8_t*>(emu::console_static_bytes(24, 16));
  ASSERT_NE(record, nullptr);
  record[0] = 22;
  record[4] = 9;  // the name number
  TriggerNode with_record{};
  with_record.record = emu::cptr<TriggerRecord>(emu::to_addr(record));
  TriggerNode without_record{};
  struct Case {
    uint16_t code;
    bool flag;
    TriggerNode* trigger;
    size_t finds;
    int32_t banner;  // -1: none requested
    size_t frames;
  } cases[] = {
      {0xB12, true, &with_record, 1, 9, 1},      // requested, then the banner's frame
      {0xB12, false, &with_record, 0, -1, 1},    // flag 3199 clear: no search
      {0xB12, true, nullptr, 1, -1, 1},          // the player stands in none
      {0xB12, true, &without_record, 1, -1, 1},  // a node without a record
      {0xBB3, true, &with_record, 1, -1, 1},     // 0xBB0-0xBBF never take a trigger's banner
      {0x312, true, &with_record, 0, -1, 0},     // outside stage 0xB nothing of it runs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    area_test::reset();
    // Set after the reset, which has just cleared the trigger.
    g_doubles.trigger = c.trigger;
    if (c.flag)
      game_flag_set(3199);
    else
      game_flag_clear(3199);
    g_AreaState.area = c.code;
    area_frame(&g_AreaState);
    EXPECT_EQ(area_test::count("trigger_find"), c.finds);
    if (c.finds) {
      // The double hands out its node whatever is asked for, so this check is what ties the search
      // to type 22.
      EXPECT_EQ(area_test::find("trigger_find")->args, std::vector<double>{22});
    }
    const area_test::Call* request = area_test::find("banner_request");
    if (c.banner < 0) {
      EXPECT_EQ(request, nullptr);
    } else {
      ASSERT_NE(request, nullptr);
      EXPECT_EQ(request->args, std::vector<double>{double(c.banner)});
    }
    EXPECT_EQ(area_test::count("banner_frame"), c.frames);
  }
}

// prev_area starts at 0x100, so finding 0x209 there shows that the area being left was saved
// before 0x20A replaced it.
TEST_F(AreaWorld, CommittingAChangeMakesTheNextAreaAndDoorCurrent) {
  AreaState& a = g_AreaState;
  a.area = 0x209;
  a.prev_area = 0x100;
  a.door = 0;
  a.next_area = 0x20A;
  a.next_door = 3;
  area_commit_change(&a);
  EXPECT_EQ(a.prev_area, 0x209);
  EXPECT_EQ(a.area, 0x20A);
  EXPECT_EQ(a.door, 3);
  EXPECT_EQ(area_test::names(),
            (std::vector<std::string>{"screfc_colour_fill_off", "bgm_select_for_area"}));
}

}  // namespace
