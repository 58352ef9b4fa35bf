// Area 0x407: the ordered four-element puzzle, the element test, the wait before event T407B
// and the camera zone's part group, run as the program runs the area.
#include <gtest/gtest.h>

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "game/area/ascr_stage4b.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "stage4b_fixture.h"

namespace {

// Runs the element puzzle of area 0x407 through flags 1472 to 1475, pad input and event frames,
// and checks the puzzle state, the strike, the elements' effects and the pause before the event.
// SetUp makes the effect data and stage models ready before it enters and loads the area. Some
// tests then step the whole area with frame(), while others call the element test or the event's
// accept function directly. The pad and the inventory are global, so TearDown releases the button
// and removes item 375.
class ElementHall : public areatest::FlagsClearedArea {
 protected:
  ElementHall() : FlagsClearedArea({298, 467, 475, 480, 1472, 1473, 1474, 1475, 3074, 3077}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    effect_data(2, 0);
    stage_models();
    enter(0x407);
    load();
  }
  void TearDown() override {
    g_Pad.views[0].game_pressed = 0;
    item_remove(0, 375);
    FlagsClearedArea::TearDown();
  }
  // The player at element 0 (1300, 1900), facing it, torch in hand, the button pressed.
  static void at_element_0() {
    CharacterObject& p = game_player();
    p.kind = 0;
    p.position = Vec4{1300, 450, 1900, 1};
    p.angles.y = 0x800;
    // Added only when absent: repeated calls don't pile up copies, and a case that took the item
    // away gets it back.
    if (item_count(0, 375) <= 0) item_add(0, 375, 1);
    g_Pad.views[0].game_pressed = kGameConfirm;
  }
};

TEST_F(ElementHall, AWrongElementCallsTheStrikeAndPutsAllOut) {
  frame();
  EXPECT_EQ(ascr_407_puzzle_state(), 1u);
  flag(1472);
  frame();
  EXPECT_EQ(ascr_407_puzzle_state(), 2u);
  game_player().position = Vec4{2000, 400, 2500, 1};
  game_player().angles.y = 0x100;
  // With 1472 lit the puzzle waits for 1473, so 1474 is out of turn.
  flag(1474);
  frame();
  GameObject* strike = obj_find(4, 0x75, 0);
  ASSERT_NE(strike, nullptr);
  EXPECT_EQ(strike->position.x, 2000.0f);
  EXPECT_EQ(strike->position.z, 2500.0f);
  // The strike takes the player's x and z but is turned half a turn from him: 0x100 + 0x800 =
  // 0x900.
  EXPECT_EQ(strike->angles.y, 0x900);
  for (uint32_t f = 1472; f <= 1475; ++f) EXPECT_FALSE(game_flag_test(f)) << f;
  EXPECT_EQ(ascr_407_puzzle_state(), 1u);
}

TEST_F(ElementHall, TheElementsInOrderSolveThePuzzle) {
  frame();
  // The frame after each flag lets the puzzle take one element at a time, four steps from state 1
  // to state 5.
  for (uint32_t f = 1472; f <= 1475; ++f) {
    flag(f);
    frame();
  }
  EXPECT_EQ(ascr_407_puzzle_state(), 5u);
  EXPECT_EQ(obj_find(4, 0x75, 0), nullptr);
  for (uint32_t f = 1472; f <= 1475; ++f) EXPECT_TRUE(game_flag_test(f)) << f;
}

TEST_F(ElementHall, TheElementTestWantsTorchPlaceFacingAndTheButton) {
  // Both limits are inclusive. Around (1300, 1900), z 2050 is 150 off and passes, while x 1451 and
  // z 1749 are 151 off and fail. A turn of 512, an eighth of the 4096-unit circle, passes and 513
  // fails.
  struct Case {
    const char* what;
    void (*change)();
    int32_t passes;
  } cases[] = {
      {"all", [] {}, 1},
      {"no torch", [] { item_remove(0, 375); }, 0},
      {"x 151 off", [] { game_player().position.x = 1451; }, 0},
      {"z 150 off", [] { game_player().position.z = 2050; }, 1},
      {"z 151 off", [] { game_player().position.z = 1749; }, 0},
      {"turned 512", [] { game_player().angles.y = 0x800 + 512; }, 1},
      {"turned 513", [] { game_player().angles.y = 0x800 - 513; }, 0},
      {"button held only", [] { g_Pad.views[0].game_pressed = 0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores every condition first, so each row fails for the one thing it changes.
    at_element_0();
    c.change();
    EXPECT_EQ(ascr_407_element_test(0), c.passes);
  }
}

TEST_F(ElementHall, ALitElementSetsItsFlagAndShowsItsEffect) {
  frame();
  EffectInstance* e = ascr_407_element_effect(0);
  ASSERT_NE(e, nullptr);
  // The effect exists from the first frame but is hidden; lighting the element only switches this
  // instance's visible bit.
  EXPECT_EQ(e->flags & kEffectVisible, 0);
  at_element_0();
  frame();
  EXPECT_TRUE(game_flag_test(1472));
  EXPECT_EQ(ascr_407_element_state(0), 1);
  EXPECT_NE(e->flags & kEffectVisible, 0);
  // The strike puts it out again.
  g_Pad.views[0].game_pressed = 0;
  // The button had to be released first, since the player still stands at element 0 and a press
  // could light it again.
  flag(1474);
  // Two frames give the cleared flag time to reach the element's state and effect, whichever part
  // of the area runs first.
  frame();
  frame();
  EXPECT_EQ(ascr_407_element_state(0), 0);
  EXPECT_EQ(e->flags & kEffectVisible, 0);
}

TEST_F(ElementHall, T407bStartsOnThe62ndPassAfterTheFourAreLit) {
  EXPECT_EQ(ascr_407_accept_t407b(), 0);
  EXPECT_EQ(pause_source(kPauseE) & 0x40000000, 0u);
  for (uint32_t f = 1472; f <= 1475; ++f) flag(f);
  // The accept function does the counting itself, one pass a call: 61 calls refuse and hold the
  // pause bit, and the 62nd accepts and drops it.
  for (int pass = 1; pass <= 61; ++pass) {
    ASSERT_EQ(ascr_407_accept_t407b(), 0) << pass;
    ASSERT_NE(pause_source(kPauseE) & 0x40000000, 0u) << pass;
  }
  EXPECT_EQ(ascr_407_accept_t407b(), 1);
  EXPECT_EQ(pause_source(kPauseE) & 0x40000000, 0u);
}

TEST_F(ElementHall, GroupOneShowsInCameraZoneZeroOnly) {
  camera_zone(0);
  // Starting with no groups shown means bit 1 can only come from the zone's own work.
  set_groups(0);
  frame();
  run_callbacks();
  EXPECT_TRUE(groups() & 1 << 1);
  zone_value(2);
  frame();
  run_callbacks();
  EXPECT_FALSE(groups() & 1 << 1);
  // Unchanged zone: the group is left as the event put it.
  set_groups(1 << 1);
  frame();
  run_callbacks();
  EXPECT_TRUE(groups() & 1 << 1);
}

TEST_F(ElementHall, ASkippedT407bLeavesTheElementsInTheirFinalState) {
  frame();
  evop_controller_on(4);
  // Status 3 is a skip, so the final state has to come at frame 20 without waiting for frame 103.
  event_to(20, 3);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ascr_407_element_state(i), 2) << i;
    ASSERT_NE(ascr_407_element_effect(i), nullptr);
    EXPECT_NE(ascr_407_element_effect(i)->flags & kEffectVisible, 0) << i;
  }
}

// Played through, T407B's last descriptions come on frame 103, and with them the elements take
// their final state.
TEST_F(ElementHall, APlayedT407bLeavesTheElementsInTheirFinalStateFromFrame103) {
  frame();
  evop_controller_on(4);
  event_to(102);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_NE(ascr_407_element_state(i), 2) << i;
  progress().event_frame = 103;
  controllers_run();
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ascr_407_element_state(i), 2) << i;
    ASSERT_NE(ascr_407_element_effect(i), nullptr);
    EXPECT_NE(ascr_407_element_effect(i)->flags & kEffectVisible, 0) << i;
  }
}

}  // namespace
