// Area 0x708: the lower room of the second lift, which rises in its 'T' event; and the passage
// rooms 0x709 (back to the shaft) and 0x70A (on to stage 6).
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"

namespace {

// Sets up three rooms, each once, with no work of their own on later calls. In the lift room flag
// 455 picks the effect layer and light, event set-up registers the triggers separately, and a
// shared controller moves the lift using g_lift and kLift. The two passages have no events, so
// their main functions register the triggers themselves.
constexpr uint32_t kFlagLiftSeen = 455, kFlagLoaded = 486, kFlagAsked = 3073, kFlagExit = 3072;
// The number 67 also stands in kSlot1Set12 of ascr_706.cpp, so a change here concerns that list
// too.
constexpr int32_t kEventFile = 67;

constexpr AreaEntryPoint kEntries[] = {{200, 0, 500, 1024}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 59, 0, 0, 1, {}, 0, 600, 0, 600},   {0, 5, 155, 0, 0, 1, {}, 0, 900, 0, 500},
    {0, 5, 171, 0, 0, 1, {}, 0, 200, 0, 200},  {0, 5, 171, 0, 1, 1, {}, 0, 500, 0, 200},
    {0, 5, 171, 0, 2, 1, {}, 0, 800, 0, 200},  {0, 5, 171, 0, 3, 1, {}, 0, 1000, 0, 200},
    {0, 5, 171, 0, 4, 1, {}, 0, 200, 0, 1000}, {0, 5, 171, 0, 5, 1, {}, 0, 500, 0, 1000},
    {0, 5, 171, 0, 6, 1, {}, 0, 800, 0, 1000}, {0, 5, 171, 0, 7, 1, {}, 0, 1000, 0, 1000},
    {0, 5, 95, 0, 0, 1, {}, 0, 600, 0, 900},   {-1},
};
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x706, 3}, 0, 1, kAccept708Exit706},
    {18, {0, uint16_t(kFlagAsked)}, 0, 2, kAccept708Question},
    {5, {0, 0}, 0, 2, kAccept708T708a},
    {2, {0, 0}, 0, 3, 0},
    {13, {0, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr708Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT708aElevator, "T708A_ELEVATOR_CONTROL"},
    {},
};
// The default-built record after the one water surface closes the list.
constexpr WaterSurface kWaters[] = {
    ascr_water_record(5, 4, 100, 20, 5, 1100, 20, 1100, 64, 64, 0.2f, -12, 12, 0.99f, 768, 768),
    WaterSurface{}};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 600, 40, 600, {}}, {0xff, 0, 0, 0, {}}};

constexpr int32_t kSlot0Set1[] = {873, 874, 866, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_708_prefetch_0() { ascr_prefetch_by_set({nullptr, kSlot0Set1, nullptr, nullptr}); }

void ascr_708_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  effect_spawn_list(kPlaced);
  // One reading serves both settings: seen gives layer 1 with the light at 0, unseen gives layer 0
  // with the light at 1.
  const bool seen = flag(kFlagLiftSeen);
  effect_set_layer_switch(seen ? 1 : 0);
  // The pair 2, 0 also appears near the end of kLift, so keep the two in step.
  light_set_param(2, 0, seen ? 0 : 1);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
}

void ascr_708_event_setup() {
  // The mask bit hangs on flag 486, whereas the T708a trigger is judged by flags 455 and 3073.
  if (!flag(kFlagLoaded)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_708_accept_exit706() { return flag(kFlagExit); }
// Only flag 3073 counts here; unlike the question in area 0x706, the lift flag is not consulted.
int32_t ascr_708_accept_question() { return !flag(kFlagAsked); }
// Needs the question's flag first, so the question and the lift event are never accepted at the
// same time.
int32_t ascr_708_accept_t708a() { return !flag(kFlagLiftSeen) && flag(kFlagAsked); }

namespace {

// Kept apart from the lift state of area 0x706, though both go through the same controller
// routine.
AreaElevator g_lift;
// Its light follows the speed as raised in the same frame.
constexpr AreaElevatorParams kLift = {60, 300, 0.5f, 0.02f, 3.0f, 0, 1, nullptr, true, 2, 0, true};

}  // namespace

void T708A_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }

// ---- The passages.

namespace {

// Holds just the end record, so both passages can make the usual spawn call and get no objects.
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
constexpr AreaEntryPoint kEntry709[] = {{357, 0, 151, 0}};
constexpr TriggerRecord kTriggers709[] = {{1, {0x704, 1}, 0, 1, 0}, {-1}};
constexpr AreaEntryPoint kEntry70a[] = {{263, 800, 2439, 1200}};
constexpr TriggerRecord kTriggers70a[] = {{1, {0x600, 1}, 0, 1, 0}, {-1}};

}  // namespace

void ascr_709_main() {
  // With the step past 0 there is nothing to keep up: the passages have no sounds, controllers or
  // lights to follow.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntry709);
  area_spawn_objects(kNoObjects);
  ascr_register_triggers(kTriggers709);
}

// Follows the same order as ascr_709_main with its own entry point and trigger.
void ascr_70a_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntry70a);
  area_spawn_objects(kNoObjects);
  ascr_register_triggers(kTriggers70a);
}
