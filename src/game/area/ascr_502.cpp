// Area 0x502: the customs house. While character 1 is played after the harbour's first event
// the hook points of its roof are there; event E502B sets one more.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Builds the area at step 0, prepares whichever of its two events can come next, and supplies the
// accept tests and controllers for them. Flags 283 and 293 order the events: the second is
// prepared and accepted only once the first has been seen. Flag 300 then decides which of two exit
// rows passes and whether the hook point is restored on a later visit. ascr_502_main installs the
// controllers, while ascr_502_event_setup registers the triggers.
constexpr uint32_t kFlagE502aSeen = 283, kFlagE502bSeen = 293, kFlagFlooded = 300;
constexpr int32_t kEventFile = 666;
constexpr uint16_t kPrerollSteps = 120;

constexpr AreaEntryPoint kEntries[] = {
    {165, 0, 509, 0x400}, {800, 0, 650, 0xc00}, {150, 350, 375, 0x400}, {150, 350, 619, 0x400}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x16, 0, 0, 1, {}, 0, 300, 0, 500}, {0, 5, 0x17, 0, 0, 1, {}, 0, 400, 0, 500},
    {0, 5, 0x17, 0, 1, 1, {}, 0, 500, 0, 500}, {0, 5, 0x17, 0, 2, 1, {}, 0, 600, 0, 500},
    {0, 5, 0x53, 0, 0, 1, {}, 0, 300, 0, 700}, {0, 5, 0x54, 0, 0, 1, {}, 0, 400, 0, 700},
    {0, 5, 0x58, 0, 0, 1, {}, 0, 500, 0, 700}, {0, 5, 0x5f, 0, 0, 1, {}, 0, 600, 0, 700},
    {0, 6, 0x6c, 0, 0, 1, {}, 0, 700, 0, 700}, {-1},
};
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x500, 2}, 0, 1, kAccept502Flag300Clear},
    {1, {0x510, 2}, 0, 1, kAccept502Flag300Set},
    {0, {0, 0}, 0, 2, kAccept502E502a},
    {0, {1, 0}, 0, 3, kAccept502E502b},
    {1, {0x500, 2}, 0, 4, kAccept502Flag3072Set},
    {1, {0x500, 4}, 0, 5, 0},
    {1, {0x500, 5}, 0, 6, 0},
    {1, {0x509, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 8, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT502aCamera, "T502A_CAMERA_CONTROL"},
    {kCtlE502bHookPoint, "E502B_HOOK_POINT_SET"},
    {kCtlE502bPrefetch, "E502B_PREFETCH"},
    {},
};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_502_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  // The hook points are made for character 1 only (their kind's own rule).
  if (flag(kFlagE502bSeen) && !flag(kFlagFlooded)) area_spawn_kind30(kHookPoint, 1);
  ascr_install_controllers(kControllerList);
  effect_set_preroll_steps(kPrerollSteps);
}

void ascr_502_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE502aSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 13, nullptr);
  }
  // The two blocks exclude each other: with flag 283 clear only the first event is prepared, with
  // 283 set and 293 clear only the second, and with both set just the event file and triggers
  // remain.
  if (!flag(kFlagE502bSeen) && flag(kFlagE502aSeen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(3, 13, nullptr);
    res_request_by_kind(3, 17, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// This test and the next are opposites on flag 300, so of the two rows with condition 1 exactly
// one passes: the one naming 0x500 while it is clear, the one naming 0x510 once it is set.
int32_t ascr_502_accept_flag300_clear() { return !flag(kFlagFlooded); }
int32_t ascr_502_accept_flag300_set() { return flag(kFlagFlooded); }
int32_t ascr_502_accept_e502a() { return !flag(kFlagE502aSeen); }
int32_t ascr_502_accept_e502b() {
  const uint8_t door = g_AreaState.door;
  if (!flag(kFlagE502aSeen) || flag(kFlagE502bSeen) || (door != 2 && door != 3)) return 0;
  // Accepting has a side effect: the door, 2 or 3, is copied to emset. A refused call leaves emset
  // as it was.
  g_AreaState.emset = door;
  return 1;
}
int32_t ascr_502_accept_flag3072_set() { return flag(3072); }

// ---- The events' controllers.

namespace {

constexpr AreaCameraCut kT502aCut = {{253, 538, 602}, 0xee8, 0x7d2, 0, 430.3f};
constexpr int32_t kHookWeapon = 0x15;
constexpr int32_t kE502bFiles[] = {367, 406, 481, -1};  // ours

}  // namespace

void T502A_CAMERA_CONTROL(ControllerState* state) {
  if (state->step != 0) return;
  ascr_weapon_take(kHookWeapon);
  ascr_camera_control(state, kT502aCut);
}

void E502B_HOOK_POINT_SET(ControllerState* state) {
  if (state->step != 0) return;
  // Spawns during the event the same hook point that ascr_502_main brings back on later visits;
  // moving step to 1 keeps later calls from spawning it again.
  area_spawn_kind30(kHookPoint, 1);
  state->step = 1;
}

void E502B_PREFETCH(ControllerState* state) { ascr_next_area_read_control(state, 3, kE502bFiles); }
