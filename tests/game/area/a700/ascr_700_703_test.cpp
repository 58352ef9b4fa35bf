// Stage 7's first rooms: the weapon event of 0x700, the three gates of 0x701 (their collision
// groups, sounds, layer switch and item tests), the drained pool of 0x702 and its sinking level.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "../a404/stage4b_fixture.h"
#include "class/c_pause.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/area_zone.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/object_services.h"
#include "game/player/character_records.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"
#include "stage7_groups.h"

namespace {

// Loads stage 7's first rooms, then drives their scripts by flags, items and event frames, and
// reads the result from collision groups, sounds, water level and trigger acceptance. Several
// tests load a room, put in their own groups or zones, and run the script's set-up a second time
// so that it acts on them. That order matters: the data must be in place before the set-up is
// repeated.
class Stage7 : public areatest::FlagsClearedArea {
 protected:
  Stage7()
      : FlagsClearedArea({130, 472, 473, 474, 479, 492, 1292, 1293, 1294, 1492, 2579, 2580, 2581,
                          2582, 3073, 3076, 3077, 3082}) {}
  // Items, groups, the zone table and the state bit are not covered by the flag list, so they are
  // put back here, before the base class takes the area down.
  void TearDown() override {
    for (int32_t item : {407, 409, 412, 397, 408}) item_count_set(item, 1, 0);
    groups_install(false);
    area_zone_table_set(0);
    sys_state_c() &= ~0x100u;
    FlagsClearedArea::TearDown();
  }
  static void groups_install(bool on) { areatest::moving_groups(on); }
  static uint32_t group_end(uint32_t g) { return areatest::group_end(g); }
  // The script's set-up again, as the area start runs it.
  static void setup_again(void (*script)()) {
    // Step 0 sends the script back to its set-up, so a single call is enough.
    g_AreaState.step = 0;
    script();
  }
  // Frame 0 marks requests made during the load; a sound asked for on a later frame doesn't count.
  bool requested_at_load(uint32_t param) const {
    return std::any_of(sounds.begin(), sounds.end(), [&](const areatest::SoundRow& s) {
      return s.frame == 0 && s.param == param;
    });
  }
};

constexpr uint32_t kOpen = 1, kShut = 2;

TEST_F(Stage7, Area701WithEveryGateOpenStartsOpen) {
  for (uint32_t f : {472u, 473u, 474u}) flag(f);
  enter(0x701);
  load();
  EXPECT_EQ(g_EffectManager.layer_switch, 0xf7);
  for (uint32_t open : {0x7012u, 0x7014u, 0x7016u}) EXPECT_TRUE(requested_at_load(open)) << open;
  for (uint32_t shut : {0x7011u, 0x7013u, 0x7015u}) EXPECT_FALSE(requested_at_load(shut)) << shut;
  groups_install(true);
  setup_again(ascr_701_main);
  for (uint32_t g = 0; g < 3; ++g) EXPECT_EQ(group_end(g), kOpen) << g;
}

// The furthest gate in the order a, b, c decides, and each value has one bit clear: 0xfe bit 0,
// 0xfd bit 1, 0xfb bit 2, 0xf7 bit 3. The last case leaves a shut and still gives 0xf7, so gate c
// counts without it.
TEST_F(Stage7, Area701sLayerSwitchByTheGatesOpened) {
  struct Case {
    bool a, b, c;
    uint8_t value;
  } cases[] = {{false, false, false, 0xfe},
               {true, false, false, 0xfd},
               {true, true, false, 0xfb},
               {false, true, true, 0xf7}};
  for (const Case& c : cases) {
    flag(472, c.a);
    flag(473, c.b);
    flag(474, c.c);
    EXPECT_EQ(ascr_701_layer_switch(), c.value) << c.a << c.b << c.c;
  }
}

// Gate B's event opens the group that gate B's flag opens at the next visit, and stops the shut
// sound with the pair it was started with.
TEST_F(Stage7, Area701GateBOpensTheGroupItsFlagKeepsOpen) {
  enter(0x701);
  load();
  groups_install(true);
  setup_again(ascr_701_main);
  // All three start shut, so an open group further down is the event's work.
  for (uint32_t g = 0; g < 3; ++g) ASSERT_EQ(group_end(g), kShut) << g;
  sound_manager().stop_count = 0;
  // Controller and group numbers cross here: controller 1 moves group 2, and controller 2, gate
  // C's, moves group 1.
  evop_controller_on(1);
  event_to(480);
  EXPECT_EQ(group_end(2), kOpen);
  EXPECT_EQ(group_end(1), kShut);
  ASSERT_EQ(sound_manager().stop_count, 1u);
  EXPECT_EQ(sound_manager().stops[0].id, 0x1106080fu);
  EXPECT_EQ(sound_manager().stops[0].param, 0x7013);
  flag(473);  // the event's end records the gate open
  // Groups and set-up are run again so that the ends now follow from flag 473 rather than from the
  // event.
  groups_install(true);
  setup_again(ascr_701_main);
  EXPECT_EQ(group_end(2), kOpen);
  EXPECT_EQ(group_end(1), kShut);
  EXPECT_EQ(group_end(0), kShut);
}

TEST_F(Stage7, Area701GateCOpensGroup1) {
  enter(0x701);
  load();
  groups_install(true);
  setup_again(ascr_701_main);
  evop_controller_on(2);
  event_to(480);
  EXPECT_EQ(group_end(1), kOpen);
  EXPECT_EQ(group_end(2), kShut);
  flag(474);
  groups_install(true);
  setup_again(ascr_701_main);
  EXPECT_EQ(group_end(1), kOpen);
}

TEST_F(Stage7, Area701sItemCheckAndGateEvent) {
  enter(0x701);
  load();
  // Holding item 407 turns the plain message off and the item check on; flag 2579 then swaps the
  // check for the reminder and lets the event pass.
  EXPECT_EQ(ascr_701_accept_plain_a(), 1);
  item_add(1, 407, 1);
  ASSERT_GT(item_count(1, 407), 0);
  EXPECT_EQ(ascr_701_accept_plain_a(), 0);
  EXPECT_EQ(ascr_701_accept_check_a(), 1);
  EXPECT_EQ(ascr_701_accept_t701a(), 0);
  EXPECT_FALSE(game_flag_test(1292));
  flag(2579);
  EXPECT_EQ(ascr_701_accept_check_a(), 0);
  EXPECT_EQ(ascr_701_accept_remind_a(), 1);
  EXPECT_EQ(ascr_701_accept_t701a(), 1);
  EXPECT_TRUE(game_flag_test(1292));
  EXPECT_EQ(ascr_701_accept_t701b(), 0);  // each gate by its own use flag
  flag(472);
  EXPECT_EQ(ascr_701_accept_t701a(), 0);  // an open gate plays no more
}

TEST_F(Stage7, Area701sKeyItemMarksTheRoomOnce) {
  enter(0x701);
  load();
  item_add(1, 397, 1);
  ASSERT_GT(item_count(1, 397), 0);
  frame();
  EXPECT_TRUE(game_flag_test(1492));
  EXPECT_TRUE(game_flag_test(3082));
  EXPECT_TRUE(game_flag_test(130));
  EXPECT_EQ(ascr_701_accept_exit705(), 0);
}

TEST_F(Stage7, Area702AfterItsEventIsDrained) {
  static AreaZone zones[kAreaZoneCount];
  struct Case {
    bool full_bit;
    // Bit 0x100 changes only the level the script reports; the drawn surface is at 1210 in both
    // cases.
    float level;
  } cases[] = {{false, 1210.0f}, {true, 1500.0f}};
  for (const Case& c : cases) {
    flag(479);
    if (c.full_bit)
      sys_state_c() |= 0x100u;
    else
      sys_state_c() &= ~0x100u;
    enter(0x702);
    load();
    auto* table = static_cast<AreaZone*>(emu::console_static_bytes(sizeof(zones), 16));
    // With every zone enabled first, the zeros in 1 and 2 must come from the set-up, and zone 3
    // shows that it leaves others alone.
    for (int32_t z = 0; z < kAreaZoneCount; ++z) table[z].enabled = 1;
    area_zone_table_set(emu::to_addr(table));
    setup_again(ascr_702_main);
    EXPECT_EQ(g_AreaState.water_level, c.level);
    EXPECT_EQ(table[1].enabled, 0);
    EXPECT_EQ(table[2].enabled, 0);
    EXPECT_EQ(table[3].enabled, 1);
    const WaterSurface* w = water_surface_list();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->min[1], 1210.0f);  // the drained surface
  }
  // Before the event: the full pool, the doors held.
  flag(479, false);
  enter(0x702);
  load();
  EXPECT_EQ(g_AreaState.water_level, 1500.0f);
  EXPECT_EQ(water_surface_list()->min[1], 1500.0f);
  EXPECT_TRUE(game_flag_test(130));
}

TEST_F(Stage7, T702aSinksTheLevelTo1230ThenSettlesIt) {
  enter(0x702);
  load();
  evop_controller_on(0);
  flag(3076);
  // From 1240 the level is 8 lower at event frame 20. Only 2 remain to 1230, where it still stands
  // at frame 100.
  g_AreaState.water_level = 1240.0f;
  event_to(20);
  EXPECT_FLOAT_EQ(g_AreaState.water_level, 1232.0f);
  event_to(100);
  EXPECT_EQ(g_AreaState.water_level, 1230.0f);
  // The last drop to 1210, the level of a drained visit, waits for flag 3077.
  flag(3077);
  event_to(1);
  EXPECT_EQ(g_AreaState.water_level, 1210.0f);
}

TEST_F(Stage7, T702aAcceptanceOpensTheDoorsAndTakesEnemySet1) {
  enter(0x702);
  load();
  ASSERT_TRUE(game_flag_test(130));
  EXPECT_EQ(ascr_702_accept_t702a(), 0);
  item_add(1, 408, 1);
  ASSERT_GT(item_count(1, 408), 0);
  EXPECT_EQ(ascr_702_accept_item_check(), 1);
  flag(2582);
  EXPECT_EQ(ascr_702_accept_t702a(), 1);
  EXPECT_FALSE(game_flag_test(130));
  EXPECT_EQ(g_AreaState.emset, 1);
}

TEST_F(Stage7, T700aHandsThePlayerWeapon18) {
  enter(0x700);
  load();
  CharacterObject& player = game_player();
  CharacterBlock* b = pl_block_of(&player);
  // Weapon 0 and routine 1 differ from the expected 18 and 4, so the later checks can't pass on
  // leftover values.
  b->weapon_kind = 0;
  player.routine = 1;
  EXPECT_EQ(ascr_700_accept_t700a(), 0);  // not asked yet
  EXPECT_EQ(ascr_700_accept_question(), 1);
  EXPECT_EQ(ascr_700_accept_question(), 0);  // asked once
  EXPECT_EQ(ascr_700_accept_t700a(), 1);
  EXPECT_EQ(b->pending_weapon_kind, 18);
  EXPECT_EQ(b->weapon_kind, 18);
  EXPECT_EQ(player.routine, 4);
}

TEST_F(Stage7, Area700sModeBitFollowsARunningTEvent) {
  enter(0x700);
  load();
  struct Case {
    bool runs;
    uint8_t kind;
    bool bit;
  } cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
  for (const Case& c : cases) {
    event_runs(c.runs);
    progress().event_kind = c.kind;
    // The bit is set before each frame, so the frame has to take it away; it survives only when an
    // event runs and its kind is not 0.
    state_word_a() |= kSAModes1314;
    frame();
    EXPECT_EQ((state_word_a() & kSAModes1314) != 0, c.bit) << c.runs << int(c.kind);
  }
  progress().event_kind = 0;
}

// Each gate's four triggers (its plain message, item check, event and reminder) stand in the
// gate's one condition, and no two gates share one.
TEST_F(Stage7, Area701sGateTriggersShareTheirGatesCondition) {
  enter(0x701);
  load();
  const uint32_t gates[3][4] = {
      {kAccept701PlainA, kAccept701CheckA, kAccept701T701a, kAccept701RemindA},
      {kAccept701PlainB, kAccept701CheckB, kAccept701T701b, kAccept701RemindB},
      {kAccept701PlainC, kAccept701CheckC, kAccept701T701c, kAccept701RemindC},
  };
  std::map<uint32_t, uint16_t> condition_of;  // by acceptance function
  for (const areatest::TriggerRow& t : triggers()) condition_of[t.accept] = t.condition;
  std::set<uint16_t> seen;
  for (const auto& gate : gates) {
    // Checked first because operator[] would quietly add a missing function with condition 0.
    ASSERT_TRUE(condition_of.count(gate[0]));
    const uint16_t c = condition_of[gate[0]];
    for (uint32_t accept : gate) EXPECT_EQ(condition_of[accept], c) << accept;
    // The insert fails if an earlier gate already used this condition.
    EXPECT_TRUE(seen.insert(c).second) << c;
  }
}

// The 'E' event passes only while it is unseen, and then takes away flag 6.
TEST_F(Stage7, E700aPassesOnlyUnseenAndThenClearsFlag6) {
  // Flags 6 and 321 are not in the fixture's list, so the test saves them and restores them at its
  // end.
  const bool flag6 = game_flag_test(6), seen = game_flag_test(321);
  enter(0x700);
  load();
  flag(321, false);
  flag(6);
  EXPECT_EQ(ascr_700_accept_e700a(), 1);
  EXPECT_FALSE(game_flag_test(6));
  flag(321);
  // Set again because the accepted call cleared it; a refused call must leave it set.
  flag(6);
  EXPECT_EQ(ascr_700_accept_e700a(), 0);
  EXPECT_TRUE(game_flag_test(6));
  flag(6, flag6);
  flag(321, seen);
}

}  // namespace
