// Area 0x714: the shaft of 0x704 in its later form. Its lift goes down in the 'T' event; until
// the later lift event has been seen (flag 483) the shaft is dark and its lift light on.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"

namespace {

// Flags 483 and 3073 are the ones area 0x713 tests, while the flag behind the mask_b bit is this
// area's own: 465 here, 482 there.
constexpr uint32_t kFlagLoaded = 465, kFlagLiftSeen = 483, kFlagAsked = 3073, kFlagPassage = 695;
constexpr int32_t kEventFile = 933;
constexpr uint8_t kGlintDoor = 2, kGlintStyle = 0x80;
// The sound below and the third entry point repeat this position, so the three have to be moved
// together.
constexpr Vec4 kGlintAt = {1300, 505, 1895, 1};
constexpr AreaAmbientSound kGlintSound = {0x04001a03, 0, true, {1300, 505, 1895}};

constexpr AreaEntryPoint kEntries[] = {
    {1000, 505, 500, 0}, {1000, 505, 2030, 2048}, {1300, 505, 1895, 104}};
// Position and key are ours.
constexpr AreaObjectRecord kObjects[] = {{0, 5, 177, 2, 0, 1, {}, 0, 1000, 505, 1000}, {-1}};
// Condition indices and the question number are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x719, 0}, 0, 1, kAccept714Exit719},
    {1, {0x713, 1}, 0, 2, kAccept704Exit703},
    {18, {0, uint16_t(kFlagAsked)}, 0, 3, kAccept704Question},
    {5, {0, 0}, 0, 3, kAccept714T0},
    {1, {0xb10, 0}, 0, 4, kAccept704ExitB00},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {13, {2, 0}, 0, 7, 0},
    {-1},
};
// Eight triggers and the closing -1 entry.
static_assert(std::size(kTriggers) == 9);
constexpr AreaExitHookTable kCallbacks = {{kAscr714Prefetch0, kAscr714Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT714aElevator, "T714A_ELEVATOR_CONTROL"},
    {},
};
// Ours.
constexpr TriggerView kView = {{1000, 800, 200}, 0xf80, 0, 0, {}, 472.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 1000, 40, 1000, {}}, {0xff, 0, 0, 0, {}}};

// File 525 in this list is the one area 0x713 requests as its event file.
constexpr int32_t kSlot0Set3[] = {523, 525, 102, 528, 406, 481, -1};
constexpr int32_t kSlot1Set3[] = {843, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_714_prefetch_0() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot0Set3}); }
void ascr_714_prefetch_1() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot1Set3}); }

void ascr_714_main() {
  // The work is all done in the entry step, so a change of flag 483 during a visit does not alter
  // the lights until the area is set up again.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  const bool seen = flag(kFlagLiftSeen);
  effect_set_layer_switch(seen ? 0 : 1);
  // Flag 483 swaps these two settings, so one is 1 while the other is 0. Area 0x713 gives its own
  // (2, 1) the opposite sense, 1 once the flag is set.
  light_set_param(2, 1, seen ? 0 : 1);
  light_set_param(2, 2, seen ? 1 : 0);
  light_set_param(1, 2, 0);
  // Only an arrival through door 2 gets the glint and its sound.
  if (ascr_current_door() == kGlintDoor) {
    fx11_spawn_glint(&kGlintAt, kGlintStyle);
    ascr_ambient_start(&kGlintSound, 1);
  }
}

void ascr_714_event_setup() {
  // The bit is raised only while flag 465 is clear; the event file and the triggers are needed on
  // any visit.
  if (!flag(kFlagLoaded)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_714_accept_exit719() { return flag(kFlagPassage); }
// Flag 3073 is also the one carried by the question trigger, which shares condition index 3 with
// this event.
int32_t ascr_714_accept_t0() { return flag(kFlagLiftSeen) && flag(kFlagAsked); }

namespace {

// The lift's state is private to this area; the g_lift of area 0x713 is a separate object.
AreaElevator g_lift;
// The three moving values are those of area 0x713 with the sign reversed, which sends this lift
// the other way.
constexpr AreaElevatorParams kLift = {60, 300, -0.5f, -0.02f, -3.0f, 0, 1, nullptr, true, 2, 2};

}  // namespace

void T714A_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }
