// Stage 9's rooms 0x915-0x918: the shrine glow of 0x915 and flag 1579, and 0x916's running
// spawn of table C, its event orb and the table-B spawns of its skipped camera event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage9b.h"
#include "game/area_control/area_script_tables.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/player/character_records.h"
#include "game/stage/area_state.h"
#include "game/trigger/triggers.h"
#include "stage9_fixture.h"

namespace {

constexpr uint32_t kDisc = 0x01ff0030, kSphere = 0x05ff0030;
constexpr uint32_t kGlowSound = 0x1106080f;

// The tests enter room 0x915 or 0x916 and check what it leaves behind: effects, sound requests,
// object rows and trigger rows. Event behaviour is reached by switching on a controller and
// calling it at a chosen frame.
class Rooms915 : public areatest::Stage9Area {
 protected:
  Rooms915() : Stage9Area({342, 354, 556, 1579, 1601, 2598, 3073, 3076}) {}
  // Counts the class 5, kind 0x58 objects of one sub number: sub 0 for the table B spawns, sub 1
  // for table C. The rows are read afresh in each call, so counts before and after a step can be
  // compared.
  uint32_t tables_bc(uint8_t sub) const {
    const std::vector<areatest::ObjectRow> rows = objects();
    return uint32_t(std::count_if(rows.begin(), rows.end(), [&](const areatest::ObjectRow& r) {
      return r.cls == 5 && r.kind == 0x58 && r.sub == sub;
    }));
  }
  void enter_916() {
    // Both sub numbers are registered before the room is entered, so that either table's spawn can
    // be made later.
    stage_object_set(5, 0x58, 0);
    stage_object_set(5, 0x58, 1);
    enter(0x916);
    load();
  }
  // One call of the controllers switched on, in event frame `frame` with the status.
  static void controller_call(uint16_t frame, uint8_t status = 1) {
    ProgressRecord& p = progress();
    p.script_status = status;
    p.event_frame = frame;
    controllers_run();
  }
};

// The shrine's two callback triggers run the prefetches of the doors they stand by.
TEST_F(Rooms915, TheCallbackTriggersRunTheirDoorsPrefetches) {
  // Cleared first, so a nonzero value after loading comes from this room and not from an earlier
  // test.
  g_AreaState.exit_hooks = 0;
  enter(0x915);
  load();
  std::vector<uint16_t> hooks;
  for (const areatest::TriggerRow& t : triggers())
    if (t.type == kTriggerTypeAreaCallback) hooks.push_back(t.first);
  EXPECT_EQ(hooks, (std::vector<uint16_t>{0, 1}));
  ASSERT_NE(g_AreaState.exit_hooks, 0u);
  // exit_hooks holds a console memory address, which must be converted before the table can be
  // read. The triggers' first values, 0 and 1, match the two hook indices checked here.
  const auto* table = emu::to_ptr<const AreaExitHookTable>(g_AreaState.exit_hooks);
  EXPECT_EQ(area_function(table->hooks[0]), ascr_915_prefetch_0);
  EXPECT_EQ(area_function(table->hooks[1]), ascr_915_prefetch_1);
}

TEST_F(Rooms915, GlowBurnsAndSoundsUntilFlag1579ButTheEventStillShowsIt) {
  effect_data(48, 0);
  for (bool out : {false, true}) {
    flag(1579, out);
    enter(0x915);
    load();
    EXPECT_EQ(effect_count(kDisc), out ? 0u : 1u) << out;
    EXPECT_EQ(requests(kGlowSound, 0x9150, 0, true), out ? 0u : 1u) << out;
    // Two frames add two glow requests while flag 1579 is clear. The other sound, at 0x9151, is
    // requested twice whatever the flag says.
    frame(2);
    EXPECT_EQ(requests(kGlowSound, 0x9150, 4, true), out ? 0u : 2u) << out;
    EXPECT_EQ(requests(0x1006080f, 0x9151, 4), 2u) << out;
    // The spheres already present are counted first, because only the two added by the event
    // matter, and they come with the flag set or clear.
    const uint32_t before = effect_count(kSphere);
    evop_controller_on(0);
    controller_call(1);
    EXPECT_EQ(effect_count(kSphere), before + 2) << out;
    controller_call(2);
    EXPECT_EQ(effect_count(kSphere), before + 2) << out;  // once
  }
}

TEST_F(Rooms915, TableCComesOncePerSettingOfFlag3076) {
  enter_916();
  ASSERT_EQ(tables_bc(1), 0u);
  item(321, 1);
  // The record pointer may be null, in which case the weapon level is neither set here nor checked
  // below.
  if (CharacterRecord* c = pl_char_record(2)) c->weapon_level = 3;
  flag(1601);
  flag(3076);
  // One frame with both flags set spawns the object, clears 3076, takes item 321 and resets the
  // weapon level. Clearing 3076 is what keeps the three frames that follow from spawning again.
  frame();
  EXPECT_EQ(tables_bc(1), 1u);
  EXPECT_FALSE(game_flag_test(3076));
  EXPECT_EQ(item_count(2, 321), 0);
  if (const CharacterRecord* c = pl_char_record(2)) EXPECT_EQ(c->weapon_level, 0);
  frame(3);
  EXPECT_EQ(tables_bc(1), 1u);
  flag(3076);
  frame();
  EXPECT_EQ(tables_bc(1), 2u);
  // Without flag 1601 the setting waits.
  flag(1601, false);
  flag(3076);
  // The flag stays set when 1601 is missing, so the request is held back rather than used up.
  frame(2);
  EXPECT_EQ(tables_bc(1), 2u);
  EXPECT_TRUE(game_flag_test(3076));
}

TEST_F(Rooms915, EventOrbOf916IsMadeAtFrame510WithItsForm) {
  effect_data(48, 2);
  enter_916();
  constexpr uint32_t kOrb = 0x191f0230;
  evop_controller_on(0);
  controller_call(509);
  EXPECT_EQ(effect_count(kOrb), 0u);
  // Frame 510 makes the orb and frame 511 must not add another.
  controller_call(510);
  controller_call(511);
  ASSERT_EQ(effect_count(kOrb), 1u);
  const EffectInstance* e = first_effect(kOrb);
  EXPECT_EQ(e->category, 2u);
  EXPECT_FLOAT_EQ(e->position.x, 2350.19f);
  EXPECT_FLOAT_EQ(e->position.y, 2693.48f);
  EXPECT_FLOAT_EQ(e->position.z, 2176.73f);
  int16_t phases[5];
  float radius;
  std::memcpy(phases, e->parameters, sizeof phases);
  std::memcpy(&radius, e->parameters + 12, sizeof radius);
  EXPECT_EQ(std::vector<int16_t>(phases, phases + 5), (std::vector<int16_t>{20, 20, 30, 20, 20}));
  EXPECT_FLOAT_EQ(radius, 28.0f);
  EXPECT_EQ(e->parameters[30], 1);  // no rising glows
}

// Unlike the orb, this spawn has no once-only guard: two calls, with status 3 and then 4, give two
// objects.
TEST_F(Rooms915, SkippedCameraEventOf916SpawnsTableBInEveryCall) {
  enter_916();
  ASSERT_EQ(tables_bc(0), 0u);
  evop_controller_on(1);
  controller_call(40, 3);
  controller_call(41, 4);
  EXPECT_EQ(tables_bc(0), 2u);
}

// ---- Area 0x916's trigger list.

// The event set-up registers the room's 28 records: its exits, the sockets' question and
// messages, its events, the item check and pick-up, the door and the callbacks.
TEST_F(Rooms915, Room916RegistersItsTriggerList) {
  enter_916();
  struct Head {
    int32_t type;
    uint16_t first;
    // The defaulted comparison is what lets the two vectors be compared as a whole.
    bool operator==(const Head&) const = default;
  };
  std::vector<Head> heads;
  for (const areatest::TriggerRow& t : triggers()) heads.push_back({t.type, t.first});
  // Order and repeats both count: the pair {2, 9}, {2, 4} comes four times and {13, 2} twice, so
  // dropping a duplicate or moving a record fails the test.
  const std::vector<Head> want = {
      {1, 0x919}, {1, 0x914}, {1, 0x917}, {18, 5}, {2, 9},  {2, 4},  {2, 9},
      {2, 4},     {2, 9},     {2, 4},     {2, 9},  {2, 4},  {0, 1},  {2, 3},
      {5, 1},     {18, 0},    {2, 1},     {5, 0},  {8, 0},  {2, 2},  {2, 6},
      {3, 2354},  {17, 3},    {2, 7},     {13, 0}, {13, 1}, {13, 2}, {13, 2},
  };
  EXPECT_EQ(heads, want);
}

}  // namespace
