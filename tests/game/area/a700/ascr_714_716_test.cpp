// Stage 7's rooms 0x714-0x716 in their later forms: the watched room's wall and its sounds that
// follow the room's events, and the lift room flooded in its 'T' event.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage7_watch.h"
#include "game/area/ascr_stage7b.h"
#include "game/area_control/area_script_tables.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/stage/drops.h"
#include "game/stage/scene.h"
#include "game/stage/water.h"
#include "game/trigger/triggers.h"

namespace {

// Shared set-up for the later-form tests. The base gets the list of flags these tests depend on,
// then a test sets flags, enters an area, loads it and steps it with frame(), or with
// event_frame() where exact event frames matter. Tests leave their flags set when they end, so a
// flag that a new test sets belongs in this list or has to be put back by hand.
class LaterLiftRooms : public areatest::FlagsClearedArea {
 protected:
  LaterLiftRooms() : FlagsClearedArea({483, 513, 514, 529, 559, 3073, 3074, 3081, 3082}) {}
  // The drops are global and the tests compare exact counts, so they are reset on both sides of
  // each test.
  void SetUp() override {
    FlagsClearedArea::SetUp();
    scrfx_drops_reset();
  }
  void TearDown() override {
    scrfx_drops_reset();
    FlagsClearedArea::TearDown();
  }
  // Requests of the sound `param` with `flags` after the load (frame > 0).
  uint32_t requests(uint32_t param, uint32_t flags) const {
    // The count adds up over the frames since the load, so a repeated check that still gives 1
    // shows the sound was not requested again.
    return uint32_t(std::count_if(sounds.begin(), sounds.end(), [&](const areatest::SoundRow& s) {
      return s.frame > 0 && s.param == param && s.flags == flags;
    }));
  }
  // Looks only at the first stop_count entries, so setting stop_count to 0 hides all earlier
  // stops. An entry counts only when id and param both match.
  static uint32_t stops(uint32_t id, uint32_t param) {
    uint32_t n = 0;
    const SoundManager& m = sound_manager();
    for (uint32_t i = 0; i < m.stop_count; ++i)
      n += m.stops[i].id == id && uint32_t(m.stops[i].param) == param;
    return n;
  }
  // Status and frame are written first because the controllers act on them. Each call is one pass,
  // so tests may jump straight to any frame number.
  static void event_frame(uint16_t f, uint8_t status = 1) {
    progress().script_status = status;
    progress().event_frame = f;
    controllers_run();
  }
};

TEST_F(LaterLiftRooms, Area715PlacesTheWallUntilTheItemEvent) {
  enter(0x715);
  load();
  GameObject* wall = obj_find(4, 0x77, 0);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->position.x, 12340.0f);
  EXPECT_EQ(wall->position.z, 8400.0f);
  // The wall is placed or left out by the load, so the flag needs a new enter() and load() to show
  // its effect.
  flag(529);
  enter(0x715);
  load();
  EXPECT_EQ(obj_find(4, 0x77, 0), nullptr);
}

// Entered before the room's 'T' event: the extras wait for flag 3073 and a frame without a
// streamed event; they stop by the pairs they were requested with once 529 is set, for good.
TEST_F(LaterLiftRooms, Area715ExtraSoundsFollowTheRoomsEvents) {
  enter(0x715);
  load();
  frame(3);
  // Flag 3074 alone must not start the extras.
  flag(3074);
  frame(2);
  EXPECT_EQ(requests(0x7151, 0), 0u);
  flag(3073);
  // Now 3073 is set but a streamed event holds the requests back; one frame after it ends is
  // enough to make them.
  event_runs(true);
  frame(2);
  EXPECT_EQ(requests(0x7151, 0), 0u);
  event_runs(false);
  frame();
  EXPECT_EQ(requests(0x7151, 0), 1u);
  EXPECT_EQ(requests(0x7152, 0), 1u);
  frame(3);
  EXPECT_EQ(requests(0x7151, 0), 1u);
  // Drops the earlier stops so that the final total of 3 counts just the three extras.
  sound_manager().stop_count = 0;
  flag(529);
  frame();
  EXPECT_EQ(stops(0x1106080f, 0x7151), 1u);
  EXPECT_EQ(stops(0x1206080f, 0x7152), 1u);
  EXPECT_EQ(stops(0x1406080f, 0x7153), 1u);
  flag(529, false);
  frame(5);
  EXPECT_EQ(requests(0x7151, 0), 1u);
  EXPECT_EQ(sound_manager().stop_count, 3u);
}

class FloodedLift : public LaterLiftRooms {
 protected:
  // The controller is switched on after the load, so that event_frame() has it to run.
  void load_room() {
    enter(0x716);
    load();
    evop_controller_on(0);
  }
  static float level() { return g_AreaState.water_level; }
};

TEST_F(FloodedLift, LevelFallsToNineHundredAndIsHeldThere) {
  load_room();
  EXPECT_EQ(level(), 1300.0f);
  flag(3081);
  event_frame(2);
  EXPECT_NEAR(level(), 1299.7f, 1e-3f);
  // One call lowers the level by 0.3, so getting here from 1300 would take over 1300 calls. From
  // 900.2 the next step would give 899.9, which shows the clamp to exactly 900.
  g_AreaState.water_level = 900.2f;
  event_frame(3);
  EXPECT_EQ(level(), 900.0f);
  event_frame(4);
  EXPECT_EQ(level(), 900.0f);
}

// The windows are 512-528, 544-560 and 581-597, both ends included, and a call inside one adds 8
// drops. The reset before each case makes the count that of a single call.
TEST_F(FloodedLift, DropsOnlyInTheirWindowsAndFlag3082EndsTheSequenceInOneCall) {
  load_room();
  struct Case {
    uint16_t frame;
    uint32_t drops;
  } cases[] = {{511, 0}, {512, 8}, {528, 8}, {529, 0}, {543, 0}, {544, 8},
               {560, 8}, {561, 0}, {580, 0}, {581, 8}, {597, 8}, {598, 0}};
  for (const Case& c : cases) {
    scrfx_drops_reset();
    event_frame(c.frame);
    EXPECT_EQ(scrfx_drop_count(), c.drops) << c.frame;
  }
  scrfx_drops_reset();
  event_frame(512);
  ASSERT_GT(scrfx_drop_count(), 0u);
  flag(3081);
  g_AreaState.water_level = 1100;
  // Frame 513 lies inside a drop window and 3081 alone would lower the level by just 0.3, so the
  // jump from 1100 to 900 and the empty drop count both come from 3082.
  flag(3082);
  event_frame(513);
  EXPECT_EQ(level(), 900.0f);
  EXPECT_EQ(scrfx_drop_count(), 0u);
}

TEST_F(FloodedLift, WaterWordsFollowAStreamedEventEveryFrame) {
  load_room();
  const WaterSurface* s = water_surface_list();
  ASSERT_NE(s, nullptr);
  // Going on, off and on again proves the change in both directions on the same surface, without a
  // new load.
  for (bool streamed : {true, false, true}) {
    event_runs(streamed);
    frame();
    EXPECT_EQ(s->kind, streamed ? 5u : 1u);
    EXPECT_EQ(s->draw_mode, streamed ? 4u : 0u);
  }
  event_runs(false);
}

// The room's pickups and switches, and the hidden object within reach of the watched spot.
TEST_F(LaterLiftRooms, Area715PlacesItsObjects) {
  // The object kinds are registered before the load that places them.
  for (uint8_t sub : {0, 1, 2}) stage_object_set(5, 210, sub);
  stage_object_set(5, 209);
  stage_object_set(6, 49);
  enter(0x715);
  load();
  const std::vector<areatest::ObjectRow> want = {
      {5, 210, 0, 0, {11900, 1100, 9300, 1}}, {5, 210, 1, 1, {11700, 1000, 8350, 1}},
      {5, 210, 2, 2, {11700, 1000, 8750, 1}}, {5, 209, 0, 0, {12300, 1000, 8200, 1}},
      {5, 209, 0, 1, {12500, 1000, 8200, 1}}, {5, 209, 0, 2, {12700, 1000, 8200, 1}},
      {5, 209, 0, 3, {12900, 1000, 8200, 1}}, {5, 209, 0, 4, {13100, 1000, 8200, 1}},
      {6, 49, 0, 0, {12400, 1000, 8600, 1}},
  };
  EXPECT_EQ(objects(), want);
}

// Each callback trigger of the room names the prefetch its door leads to.
TEST_F(LaterLiftRooms, TheCallbackTriggersRunTheirDoorsPrefetches) {
  struct Case {
    uint16_t area;
    // A value here is an index into the table: in 0x715 the first two callback triggers use entry
    // 0 and the last two entry 1.
    std::vector<uint16_t> hooks;  // the hook of each callback trigger, in order
    std::vector<AreaFunction> table;
  };
  const Case cases[] = {
      {0x715, {0, 0, 1, 1}, {ascr_715_prefetch_0, ascr_715_prefetch_1}},
      {0x717, {0}, {ascr_717_prefetch_0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    // Cleared so that a table left by the previous area can't pass for the one this load sets.
    g_AreaState.exit_hooks = 0;
    enter(c.area);
    load();
    std::vector<uint16_t> hooks;
    for (const areatest::TriggerRow& t : triggers())
      if (t.type == kTriggerTypeAreaCallback) hooks.push_back(t.first);
    EXPECT_EQ(hooks, c.hooks);
    ASSERT_NE(g_AreaState.exit_hooks, 0u);
    const auto* table = emu::to_ptr<const AreaExitHookTable>(g_AreaState.exit_hooks);
    for (size_t i = 0; i < c.table.size(); ++i)
      EXPECT_EQ(area_function(table->hooks[i]), c.table[i]) << i;
  }
}

// The lift room's crates, switches and pickups, and the lift itself.
TEST_F(FloodedLift, Area716PlacesItsObjects) {
  stage_object_set(5, 180, 5);
  for (uint8_t kind : {211, 212, 213, 173, 20}) stage_object_set(5, kind);
  stage_object_set(6, 185);
  load_room();
  // The comparison covers order as well as content. Kind 173 is numbered from 3, with x = 300 +
  // 200 * (number - 3), so number 8 stands at 1300.
  const std::vector<areatest::ObjectRow> want = {
      {5, 180, 5, 0, {750, 1000, 700, 1}},   {5, 211, 0, 0, {400, 1000, 500, 1}},
      {5, 211, 0, 1, {1100, 1000, 500, 1}},  {5, 211, 0, 2, {400, 1000, 1300, 1}},
      {5, 211, 0, 3, {1100, 1000, 1300, 1}}, {5, 212, 0, 0, {750, 1000, 1500, 1}},
      {5, 212, 0, 1, {900, 1000, 1500, 1}},  {5, 213, 0, 0, {750, 1000, 1200, 1}},
      {5, 173, 0, 3, {300, 1000, 300, 1}},   {5, 173, 0, 4, {500, 1000, 300, 1}},
      {5, 173, 0, 5, {700, 1000, 300, 1}},   {5, 173, 0, 6, {900, 1000, 300, 1}},
      {5, 173, 0, 7, {1100, 1000, 300, 1}},  {5, 173, 0, 8, {1300, 1000, 300, 1}},
      {6, 185, 0, 0, {750, 700, 1000, 1}},   {5, 20, 0, 0, {600, 1000, 600, 1}},
  };
  EXPECT_EQ(objects(), want);
}

}  // namespace
