// Area 0x703: the lift room under the drained pool. The lift rises in event T703A; until that
// event has been seen (flag 455) the room stays dark, its lift light on.
#include <iterator>

#include "class/c_model.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

constexpr uint32_t kFlagE703aSeen = 322, kFlagLiftSeen = 455, kFlagAsked = 3073;
constexpr uint32_t kFlagLoaded = 454, kFlagSwordSeen = 537, kFlagCalled = 2338;
constexpr uint32_t kFlagExit = 3072, kFlagPickupReady = 1570;
constexpr int32_t kSwordItem = 408, kPickupNeed = 396;
constexpr int32_t kEventFile = 865;

constexpr AreaEntryPoint kEntries[] = {{510, 0, 460, 0}, {1560, 0, 1900, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 20, 0, 0, 1, {}, 0, 700, 0, 700},    {0, 6, 185, 0, 0, 1, {}, 0, 1557.5f, 0, 1485},
    {0, 5, 174, 0, 0, 1, {}, 0, 1300, 0, 1200}, {0, 5, 174, 0, 1, 1, {}, 0, 1800, 0, 1200},
    {0, 5, 92, 0, 0, 1, {}, 0, 1000, 0, 1700},  {0, 5, 225, 0, 0, 1, {}, 0, 1400, 0, 1485},
    {0, 5, 225, 0, 1, 1, {}, 0, 1700, 0, 1485}, {-1},
};
// Condition indices, message numbers and the pick-up's flag are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x702, 1}, 0, 1, 0},
    {1, {0x704, 0}, 0, 2, kAccept703Flag3072Set},
    {0, {0, 0}, 0, 3, kAccept703E703a},
    {18, {0, uint16_t(kFlagAsked)}, 0, 4, kAccept703Question},
    {5, {0, 0}, 0, 4, kAccept703T703a},
    {5, {1, 0}, 0, 5, kAccept703T703b},
    {5, {1, 0}, 0, 6, kAccept703T703b},
    {5, {1, 0}, 0, 7, kAccept703T703b},
    {2, {0, 0}, 0, 4, kAccept703Flag455Set},
    {2, {1, 0}, 0, 8, 0},
    {3, {uint16_t(kFlagCalled), 0, uint16_t(kFlagCalled), 1}, 0, 9, kAccept703Pickup},
    {2, {2, 0}, 0, 10, 0},
    {13, {0, 0}, 0, 11, 0},
    {13, {0, 0}, 0, 12, 0},
    {13, {1, 0}, 0, 13, 0},
    {13, {1, 0}, 0, 14, 0},
    {-1},
};
// The count takes in the closing -1: 16 records and the end mark.
static_assert(std::size(kTriggers) == 17);
constexpr AreaExitHookTable kCallbacks = {{kAscr703Prefetch0, kAscr703Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT703aElevator, "T703A_ELEVATOR_CONTROL"},
    {kCtlT703bCamera, "T703B_CAMERA_CONTROL"},
    {kCtlE703aSwordOff, "E703A_OSKELDA_SWORD_OFF"},
    {},
};
// Ours.
constexpr TriggerView kView = {{504.15f, 24.85f, 909.81f}, 192, 290, 0, {}, 472.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 1557.5f, 40, 1485, {}}, {0xff, 0, 0, 0, {}}};

constexpr int32_t kSlot0Set0[] = {862, 863, 1210, 406, 481, -1};
constexpr int32_t kSlot0Set12[] = {862, 866, 406, 481, -1};
constexpr int32_t kSlot0Set3[] = {862, 406, 481, -1};
constexpr int32_t kSlot1Set01[] = {868, 869, 487, 870, 406, 481, -1};
constexpr int32_t kSlot1Set2[] = {868, 869, 798, 1210, 870, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool held(int32_t item) { return item_count(1, item) > 0; }

}  // namespace

void ascr_703_prefetch_0() {
  ascr_prefetch_by_set({kSlot0Set0, kSlot0Set12, kSlot0Set12, kSlot0Set3});
}
void ascr_703_prefetch_1() {
  ascr_prefetch_by_set({kSlot1Set01, kSlot1Set01, kSlot1Set2, nullptr});
}

void ascr_703_main() {
  // All the work belongs to the set-up pass; later passes leave at once.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  ascr_073_column_create();
  effect_spawn_list(kPlaced);
  // One flag drives three settings: with 455 set the blend is 1, the layer switch 1 and the
  // light's parameter 0; with it clear each takes the other value. Without a model in slot 0 only
  // the blend is left out.
  const bool seen = flag(kFlagLiftSeen);
  if (StageModel* model = scr_slot_model(0))
    ascr_stage_colour_blend_both(model, 0, seen ? 1.0f : 0.0f);
  effect_set_layer_switch(seen ? 1 : 0);
  light_set_param(2, 1, seen ? 0 : 1);
}

// Marks the events still to come and asks for what they need. The pair 3 and 6 requested for E703A
// is the class and kind by which E703A_OSKELDA_SWORD_OFF later finds its actor.
void ascr_703_event_setup() {
  if (!flag(kFlagE703aSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 6, nullptr);
  }
  // This bit goes by flag 454, whereas accept_t703a goes by 455 and 3073, so the flags are not
  // interchangeable.
  if (!flag(kFlagLoaded)) progress().mask_b |= 0x1;
  // The same condition as accept_t703b, but taken once on arrival and not at each trigger test.
  if (held(kSwordItem) && !flag(kFlagSwordSeen)) {
    progress().mask_b |= 0x2;
    res_request_by_kind(2, 19, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_703_accept_flag3072_set() { return flag(kFlagExit); }
// Flag 2338 is also the one the pick-up record carries, so the two records are tied through it.
int32_t ascr_703_accept_e703a() { return !flag(kFlagE703aSeen) && flag(kFlagCalled); }
// The question, event T703A and the message for flag 455 share condition 4, and exactly one of
// them accepts at a time. With 455 clear, flag 3073 decides: clear gives the question, set gives
// the event. Once 455 is set, only the message is left.
int32_t ascr_703_accept_question() { return !flag(kFlagLiftSeen) && !flag(kFlagAsked); }
int32_t ascr_703_accept_t703a() { return !flag(kFlagLiftSeen) && flag(kFlagAsked); }
int32_t ascr_703_accept_flag455_set() { return flag(kFlagLiftSeen); }
int32_t ascr_703_accept_t703b() { return !flag(kFlagSwordSeen) && held(kSwordItem); }
int32_t ascr_703_accept_pickup() { return flag(kFlagPickupReady) && held(kPickupNeed); }

// ---- The controllers.

namespace {

// Kept outside the function because the lift's state has to last from one controller call to the
// next.
AreaElevator g_lift;
// The third to fifth values are positive for the ride up; area 0x704 has the same figures with a
// minus sign for the ride down.
constexpr AreaElevatorParams kLift = {60, 300, 0.5f, 0.02f, 3.0f, 0, 1, nullptr, true, 2, 1};
// Repeats the position, angles and focal value of kView, so the event's cut matches the room's own
// view; change both together.
constexpr AreaCameraCut kCut = {{504.15f, 24.85f, 909.81f}, 192, 290, 0, 472.3f};
constexpr uint8_t kSwordActorClass = 3, kSwordActorKind = 6, kSwordPart = 188;

}  // namespace

void T703A_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }
void T703B_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kCut); }

// Takes two passes: the first hides the part and moves to step 1, the second switches the
// controller off.
void E703A_OSKELDA_SWORD_OFF(ControllerState* state) {
  if (state->step != 0) {
    state->active = 0;
    return;
  }
  // The actor or its part 188 may be missing. Then nothing is hidden, but the step still moves on,
  // so there is no second try.
  GameObject* actor = ascr_event_actor_find(&progress(), kSwordActorClass, kSwordActorKind);
  if (PartObject* sword = actor ? part_find(actor, kSwordPart, 0) : nullptr)
    ascr_model_part_show(sword->model.get(), 0, false);
  state->step = 1;
}
