// Area 0x706: the upper room of the second lift, which goes down in its 'T' event. Until the lift
// event has been seen the room is dark and its lift light on.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_helpers.h"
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
#include "game/stage/stage_model.h"

namespace {

// Sets up the lift's upper room once, then goes on keeping its ambient sound for as long as flag
// 455 is clear. That flag picks the starting look of the room (model colours, effect layer and
// lift light) and, together with the question flag, decides which triggers are accepted. Event
// set-up is a separate entry point that marks the events, requests their resources and registers
// the triggers. The lift itself is moved by a shared controller working on g_lift and kLift.
constexpr uint32_t kFlagLiftSeen = 455, kFlagE706aSeen = 327, kFlagLoaded = 485;
// Read these numbers file by file: 3072 opens an exit here, while ascr_707.cpp uses the same
// number as its question flag.
constexpr uint32_t kFlagAsked = 3073, kFlagExit = 3072, kFlagPassage = 696;
// The number 874 also stands in prefetch lists of areas 0x705, 0x707 and 0x708, so a change here
// concerns those lists too.
constexpr int32_t kEventFile = 874;

constexpr AreaEntryPoint kEntries[] = {{750, 1000, 220, 0},
                                       {1400, 1000, 900, 0xc00},
                                       {100, 1000, 900, 0x400},
                                       {750, 700, 1500, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 180, 5, 0, 1, {}, 0, 750, 1000, 700},
    {0, 5, 213, 0, 0, 1, {}, 0, 750, 1000, 1200},
    {0, 5, 211, 0, 0, 1, {}, 0, 400, 1000, 500},
    {0, 5, 211, 0, 1, 1, {}, 0, 1100, 1000, 500},
    {0, 5, 211, 0, 2, 1, {}, 0, 400, 1000, 1300},
    {0, 5, 211, 0, 3, 1, {}, 0, 1100, 1000, 1300},
    {0, 5, 212, 0, 0, 1, {}, 0, 750, 1000, 1500},
    {0, 5, 225, 0, 0, 1, {}, 0, 750, 1000, 1000},
    {-1},
};
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x705, 1}, 0, 1, 0},
    {1, {0x707, 0}, 0, 2, kAccept706Exit707},
    {1, {0x700, 1}, 0, 3, 0},
    {1, {0x708, 0}, 0, 4, kAccept706Exit708},
    {0, {0, 0}, 0, 5, kAccept706E706a},
    {18, {0, uint16_t(kFlagAsked)}, 0, 6, kAccept706Question},
    {5, {0, uint16_t(kFlagLoaded)}, 0, 6, kAccept706T706b},
    {2, {0, 0}, 0, 7, 0},
    {2, {1, 0}, 0, 6, kAccept706Msg1},
    {13, {0, 0}, 0, 8, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {13, {1, 0}, 0, 11, 0},
    {13, {2, 0}, 0, 12, 0},
    {13, {2, 0}, 0, 13, 0},
    {13, {3, 0}, 0, 14, 0},
    {-1},
};
// Sixteen triggers and the -1 end record.
static_assert(std::size(kTriggers) == 17);
constexpr AreaExitHookTable kCallbacks = {
    {kAscr706Prefetch0, kAscr706Prefetch1, kAscr706Prefetch2, kAscr706Prefetch3}};
// The empty record ends the list; the text is the name of the controller function at the end of
// the file.
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT706bElevator, "T706B_ELEVATOR_CONTROL"},
    {},
};
// Ours.
constexpr TriggerView kView = {{750, 1400, 200}, 0xf80, 0, 0, {}, 472.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 750, 1040, 1000, {}}, {0xff, 0, 0, 0, {}}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

constexpr int32_t kSlot0Set1[] = {871, 802, 798, 406, 481, -1};
constexpr int32_t kSlot0Set2[] = {871, 1209, 872, 406, 481, -1};
constexpr int32_t kSlot0Set3[] = {871, 923, 798, 872, 406, 481, -1};
// One list serves both set 1 and set 2, so a change to it affects the two.
constexpr int32_t kSlot1Set12[] = {66, 67, 406, 481, -1};
constexpr int32_t kSlot2Set1[] = {921, 922, 866, 1209, 406, 481, -1};
constexpr int32_t kSlot2Set2[] = {921, 690, 872, 798, 406, 481, -1};
constexpr int32_t kSlot2Set3[] = {921, 866, 406, 481, -1};
constexpr int32_t kSlot3Set12[] = {877, 878, 406, 481, -1};
constexpr int32_t kSlot3Set3[] = {877, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_706_prefetch_0() { ascr_prefetch_by_set({nullptr, kSlot0Set1, kSlot0Set2, kSlot0Set3}); }
void ascr_706_prefetch_1() { ascr_prefetch_by_set({nullptr, kSlot1Set12, kSlot1Set12, nullptr}); }
void ascr_706_prefetch_2() { ascr_prefetch_by_set({nullptr, kSlot2Set1, kSlot2Set2, kSlot2Set3}); }
void ascr_706_prefetch_3() {
  ascr_prefetch_by_set({nullptr, kSlot3Set12, kSlot3Set12, kSlot3Set3});
}

void ascr_706_main() {
  if (g_AreaState.step != 0) {
    // The flag is read afresh on each call, so the sound stops being kept as soon as the lift
    // event counts as seen, without the room being entered again.
    if (!flag(kFlagLiftSeen)) ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  // Read once, so that colours, layer, light and sound all start from the same answer.
  const bool seen = flag(kFlagLiftSeen);
  // Without a model in slot 1 only the colour blend is skipped; the rest of the set-up still runs.
  if (StageModel* model = scr_slot_model(1))
    ascr_stage_colour_blend_both(model, 0, seen ? 1.0f : 0.0f);
  effect_set_layer_switch(seen ? 1 : 0);
  // The pair 2, 4 is the one that also ends kLift, so the two places should be changed together.
  light_set_param(2, 4, seen ? 0 : 1);
  if (!seen) ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_706_event_setup() {
  // The same test as in ascr_706_accept_e706a: the resources are asked for only when that event
  // could be accepted.
  if (!flag(kFlagE706aSeen) && flag(kFlagLiftSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 3, nullptr);
    res_request_by_kind(4, 40, nullptr);
    res_request_by_kind(3, 11, nullptr);
    res_request_by_kind(2, 1, nullptr);
  }
  if (!flag(kFlagLoaded)) progress().mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_706_accept_exit707() { return flag(kFlagPassage); }
int32_t ascr_706_accept_e706a() { return !flag(kFlagE706aSeen) && flag(kFlagLiftSeen); }
int32_t ascr_706_accept_exit708() { return flag(kFlagExit); }
// Flags 455 and 3073 share out three triggers. Both clear gives the question; 3073 alone gives the
// T706b event; 455 alone gives message 1; with both set none of the three is accepted.
int32_t ascr_706_accept_question() { return !flag(kFlagLiftSeen) && !flag(kFlagAsked); }
int32_t ascr_706_accept_t706b() { return !flag(kFlagLiftSeen) && flag(kFlagAsked); }
int32_t ascr_706_accept_msg1() { return flag(kFlagLiftSeen) && !flag(kFlagAsked); }

namespace {

// State of this lift only. The g_lift of area 0x708 is a separate object, as both are in unnamed
// namespaces.
AreaElevator g_lift;
// The three speed values are negative because this lift goes down; area 0x708 uses the same sizes
// with a plus sign to rise.
constexpr AreaElevatorParams kLift = {60, 300, -0.5f, -0.02f, -3.0f, 1, 1, nullptr, true, 2, 4};

}  // namespace

void T706B_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }
