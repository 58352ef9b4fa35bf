// Area 0x503: the quay under the cliff. Its upper walk (group 1 of the stage models) stands once
// the harbour's gate is open (flag 289).
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Builds the quay at step 0 and on calls with any other step only keeps its two ambient sounds
// going. Flag 289 drives several choices: it shows or hides stage group 1, selects among the type
// 13 triggers and, with flag 534 clear, allows the area's one event. ascr_503_event_setup requests
// that event's resources under the same condition that ascr_503_accept_t503a tests later. Two
// controllers then serve the event with the camera cut, the music change and the described
// effects.
constexpr uint32_t kFlagGateOpen = 289, kFlagT503aSeen = 534, kFlagFlooded = 300;
constexpr int32_t kEventFile = 583;
constexpr uint16_t kPrerollSteps = 200;
constexpr uint32_t kWalkGroup = 1;

constexpr AreaEntryPoint kEntries[] = {{2000, 149, 2073, 0x800},
                                       {1500, 149, 1500, 0x400},
                                       {2500, 149, 1500, 0xc00},
                                       {2000, 149, 1000, 0}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x9e, 0, 0, 1, {}, 0, 1200, 149, 1200},
    {0, 5, 0x9e, 0, 1, 1, {}, 0, 1400, 149, 1200},
    {0, 5, 0x9e, 0, 2, 1, {}, 0, 1600, 149, 1200},
    {0, 5, 0x9e, 0, 3, 1, {}, 0, 1800, 149, 1200},
    {0, 5, 0x9e, 0, 4, 1, {}, 0, 2200, 149, 1200},
    {0, 5, 0x9e, 0, 5, 1, {}, 0, 2400, 149, 1200},
    {0, 5, 0x9e, 0, 6, 1, {}, 0, 2600, 149, 1200},
    {0, 5, 0x9e, 0, 7, 1, {}, 0, 2800, 149, 1200},
    {0, 5, 0xb4, 0, 0, 1, {}, 0, 2000, 149, 1800},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 2100, 149, 2000},
    {0, 5, 0x9a, 0, 0, 1, {}, 0, 1300, 149, 1700},
    {0, 5, 0x9a, 0, 1, 1, {}, 0, 1500, 149, 1700},
    {0, 5, 0x9a, 0, 2, 1, {}, 0, 1700, 149, 1700},
    {0, 6, 0x6c, 0, 0, 1, {}, 0, 2300, 149, 1700},
    {-1},
};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x500, 3}, 0, 1, kAccept503Flag300Clear},
    {1, {0x510, 3}, 0, 1, kAccept503Flag300Set},
    {1, {0x505, 0}, 0, 2, kAccept503Flag1241Set},
    {1, {0x50b, 0}, 0, 3, 0},
    {1, {0x504, 0}, 0, 4, 0},
    {5, {0, 0}, 0, 5, kAccept503T503a},
    {13, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 8, kAccept503Flag289Clear},
    {13, {0, 0}, 0, 9, kAccept503Flag289Clear},
    {13, {2, 0}, 0, 10, 0},
    {13, {2, 0}, 0, 11, kAccept503Flag289Set},
    {13, {2, 0}, 0, 12, kAccept503Flag289Set},
    {13, {2, 0}, 0, 13, kAccept503Flag289Set},
    {13, {3, 0}, 0, 14, 0},
    {13, {3, 0}, 0, 15, 0},
    {-1},
};
// Sixteen rows and the terminator; a row added or dropped stops the build until this count is
// changed too.
static_assert(std::size(kTriggers) == 17);

constexpr AreaExitHookTable kCallbacks = {
    {kAscrStage5Prefetch, kAscrStage5Prefetch, kAscrStage5Prefetch, kAscrStage5Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT503aCamera, "T503A_CAMERA_CONTROL"},
    {kCtlT503aEffect, "T503A_EFFECT_CONTROL"},
    {},
};

constexpr TriggerView kView = {{760.50f, 300.15f, 1143.03f}, 0, 0x800, 0, {}, 474.3f};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1106080f, 1, false, {}}};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_503_main() {
  if (g_AreaState.step != 0) {
    // Takes the same table and size as ascr_ambient_start below, so the sounds kept are the ones
    // begun at setup.
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  ascr_described_effects_spawn(1);
  effect_set_preroll_steps(kPrerollSteps);
  // The flag itself is passed as the shown state, so this call hides the group as well as showing
  // it. It is read only during setup, so a change of the flag while the area runs does not reach
  // the group through this line.
  ascr_stage_group_show(kWalkGroup, flag(kFlagGateOpen));
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_503_event_setup() {
  // The same two flags gate the trigger's accept test, so nothing is requested for an event that
  // cannot start. The bit goes into mask_b, unlike the events of area 0x502, and the matching
  // trigger row is of type 5 instead of 0.
  if (!flag(kFlagT503aSeen) && flag(kFlagGateOpen)) {
    progress().mask_b |= 0x1;
    res_request_by_kind(2, 6, nullptr);
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 15, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_503_accept_flag300_clear() { return !flag(kFlagFlooded); }
int32_t ascr_503_accept_flag300_set() { return flag(kFlagFlooded); }
int32_t ascr_503_accept_flag1241_set() { return flag(1241); }
int32_t ascr_503_accept_t503a() { return flag(kFlagGateOpen) && !flag(kFlagT503aSeen); }
// This test and the next are opposites, so the rows with conditions 8 and 9 pass only while flag
// 289 is clear, and those with 11, 12 and 13 only once it is set.
int32_t ascr_503_accept_flag289_clear() { return !flag(kFlagGateOpen); }
int32_t ascr_503_accept_flag289_set() { return flag(kFlagGateOpen); }

// ---- The events' controllers.

namespace {

constexpr AreaCameraCut kT503aCut = {{2024.61f, 481.70f, 787.33f}, 0xef8, 0xa73, 0, 474.29f};

// The event's nine described effects (ours: spray along the quay).
using desc_recipe::Row;
// The masks in kT503aSteps together use bits 0 to 8 once each, matching these nine rows, so adding
// or reordering rows means going over the masks as well.
constexpr Row kRows[] = {
    {4, 0, 4, 0, 0x800, 1, 0, 64, 1800, 200, 1300}, {4, 0, 1, 2, 0x800, 1, 0, 48, 1900, 200, 1300},
    {4, 0, 1, 3, 0x800, 1, 0, 48, 2000, 200, 1300}, {4, 0, 0, 1, 0x800, 1, 0, 40, 2100, 220, 1300},
    {4, 0, 1, 2, 0x800, 1, 0, 32, 2200, 220, 1300}, {4, 0, 0, 1, 0x800, 1, 0, 40, 2300, 200, 1300},
    {4, 0, 4, 0, 0x800, 1, 0, 64, 2400, 200, 1300}, {4, 0, 1, 2, 0x800, 1, 0, 48, 2000, 260, 1200},
    {4, 0, 0, 1, 0x800, 1, 0, 40, 2000, 300, 1100},
};
constexpr auto kDescriptions = desc_recipe::describe_all(kRows);
constexpr AreaDescStep kT503aSteps[] = {
    {74, 1 << 0 | 1 << 1 | 1 << 2 | 1 << 5}, {79, 1 << 3 | 1 << 4 | 1 << 6}, {91, 1 << 7 | 1 << 8}};

}  // namespace

void T503A_CAMERA_CONTROL(ControllerState* state) {
  ascr_camera_control(state, kT503aCut);
  // The frame is compared for equality, so the switch is asked for on frame 1 of the event and not
  // on later ones. No step is tested here, so it does not depend on how far the camera cut has
  // got.
  if (progress().event_frame == 1) ascr_music_switch(256, 616);
}

void T503A_EFFECT_CONTROL(ControllerState* state) {
  ascr_desc_steps(state, kDescriptions.d, kT503aSteps);
}
