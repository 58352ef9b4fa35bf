// Map triggers of several areas run as the trigger runner runs them: with only the chosen regions
// of the area's condition table around the player, what the first eligible trigger does (the
// message it opens, the area it leaves for, the view it shows).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "area_harness.h"
#include "emu/memory/console_memory.h"
#include "fixtures/message_bank_builder.h"
#include "game/camera/camera.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/trigger/triggers.h"

namespace {

using areatest::AreaHarness;

constexpr uint32_t kRegions = 16;
constexpr uint8_t kFirstGlyph = 0x30;  // message n of the bank starts with glyph kFirstGlyph + n
constexpr uint32_t kMessages = 8;

class TriggerRegions : public AreaHarness {
 protected:
  void TearDown() override {
    moji_msg_close(0);
    game_flag_clear(3);
    if (game_record().mode != 0) game_end_mode();
    state_word_a() = 0;
    trigger_list_register(&g_MapTriggers, 0);
    trigger_conditions_set(&g_MapTriggers, 0, 0);
    moji_init();
    AreaHarness::TearDown();
  }

  // As a load with the area file's condition chunk: the list emptied, a table of kRegions
  // regions of which only `around` are enabled (a square about the player), the area's list
  // again, bound to it.
  void regions_around_player(const std::vector<uint16_t>& around) {
    ASSERT_TRUE(g_MapTriggers.first);
    const uint32_t records = g_MapTriggers.first->record.addr;
    trigger_list_register(&g_MapTriggers, 0);
    auto* table = emu::console_static<TriggerCondition>(kRegions);
    std::memset(table, 0, kRegions * sizeof(TriggerCondition));
    const Vec4 at = player_position();
    constexpr float kHalf = 60;
    for (uint16_t n : around) {
      TriggerCondition& region = table[n];
      region.enabled = 1;
      region.kind = 1;
      region.height = at.y;
      const float corners[4][2] = {{at.x - kHalf, at.z - kHalf},
                                   {at.x + kHalf, at.z - kHalf},
                                   {at.x + kHalf, at.z + kHalf},
                                   {at.x - kHalf, at.z + kHalf}};
      std::memcpy(region.corners, corners, sizeof corners);
    }
    trigger_conditions_set(&g_MapTriggers, emu::to_addr(table),
                           kRegions * uint32_t(sizeof(TriggerCondition)));
    trigger_list_register(&g_MapTriggers, records);
  }

  // A main bank whose group 0 holds kMessages one-glyph messages, each its own glyph.
  static void message_bank() {
    fixture::MessageGroupSpec group;
    for (uint32_t n = 0; n < kMessages; ++n) group.push_back({uint8_t(kFirstGlyph + n)});
    const fixture::Bytes b = fixture::message_bank({group});
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(b.size(), 16));
    std::memcpy(at, b.data(), b.size());
    moji_set_message_bank(emu::to_addr(at), uint32_t(b.size()));
  }
  // The message of group 0 that the window shows; -1 when none is open.
  static int32_t open_message() {
    if (!moji_msg_active()) return -1;
    const uint8_t* start = g_TextSystem.window->message_start;
    return start ? int32_t(start[0]) - kFirstGlyph : -1;
  }
};

struct Case {
  const char* name;
  uint16_t area;
  uint8_t door;
  std::vector<uint32_t> set, clear;  // game flags set and cleared for the load
  std::vector<uint16_t> regions;     // the regions around the player
  int32_t message;                   // the message opened; -1 none
  uint16_t next_area;                // the area left for; 0 none
  uint8_t next_door;
};

TEST_F(TriggerRegions, TheFirstEligibleTriggerOfTheRegionsAroundThePlayerRuns) {
  const Case cases[] = {
      // Character 0's line of the room's first region, in the player's own view.
      {"0x101 region 1", 0x101, 0, {}, {334, 339, 343, 366}, {1}, 0, 0, 0},
      // The second line of 0xC01 stands in two regions.
      {"0xC01 region 5", 0xc01, 0, {}, {3072, 3073}, {5}, 1, 0, 0},
      {"0xC01 region 6", 0xc01, 0, {}, {3072, 3073}, {6}, 1, 0, 0},
      // 0x059's way back to 0x051 needs nothing but its region.
      {"0x059 region 2", 0x059, 0, {}, {6}, {2}, -1, 0x051, 1},
      // 0x102's exit to 0x110 is bound to no region: its flag alone lets the player go, once
      // none of the room's events is due.
      {"0x102 flag 3078",
       0x102,
       0,
       {256, 3078},
       {127, 3074, 343, 369, 339, 371, 370, 3077, 3073, 3075, 3076},
       {},
       -1,
       0x110,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runner waits while an event, an in-area mode or a warp runs: none left by earlier cases.
    if (game_record().mode != 0) game_end_mode();
    state_word_a() = 0;
    for (uint32_t f : c.set) flag(f);
    for (uint32_t f : c.clear) flag(f, false);
    character(0);
    enter(c.area, c.door);
    load();
    ASSERT_EQ(game_mode_idle(), 1);
    // The area's event marks (game flags 3072 and up) start clear in every area it loads.
    for (uint32_t f : c.set) flag(f);
    regions_around_player(c.regions);
    message_bank();
    g_AreaState.next_area = 0;
    g_AreaState.next_door = 0;
    Camera* camera = cam_game_camera();
    ASSERT_NE(camera, nullptr);
    camera->eye = Vec4{1, 2, 3, 1};

    trigger_list_run(&g_MapTriggers);
    EXPECT_EQ(open_message(), c.message);
    EXPECT_EQ(g_AreaState.next_area, c.next_area);
    EXPECT_EQ(g_AreaState.next_door, c.next_door);
    EXPECT_EQ(g_MapTriggers.view_shown, 0);
    EXPECT_EQ(camera->eye.x, 1);

    moji_msg_close(0);
    game_flag_clear(3);
    if (game_record().mode != 0) game_end_mode();
    for (uint32_t f : c.set) flag(f, false);
  }
}

}  // namespace
