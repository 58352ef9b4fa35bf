// Area 0x505: the cliff path above the quay. Its one event plays on the way up while the
// harbour's gate is still shut (flag 289) and the path has been found (flag 1550).
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagGateOpen = 289, kFlagPathFound = 1550;
constexpr int32_t kEventFile = 580;
constexpr uint16_t kPrerollSteps = 120;

constexpr AreaEntryPoint kEntries[] = {{300, 0, 750, 0x800}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 400, 0, 600},
    {0, 6, 0x87, 0, 0, 1, {}, 0, 300, 0, 400},
    {-1},
};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x503, 1}, 0, 1, 0},
    {0, {0, 0}, 0, 2, kAccept505E505a},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE505aPrefetch, "E505A_PREFETCH"},
    {},
};

// The placed effect's place is ours.
constexpr PlacedEffectRecord kPlaced[] = {{0x100b0005, 300, 100, 500, {}}, {0xff, 0, 0, 0, {}}};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_505_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  effect_set_preroll_steps(kPrerollSteps);
}

void ascr_505_event_setup() {
  if (!flag(kFlagGateOpen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_505_accept_e505a() { return !flag(kFlagGateOpen) && flag(kFlagPathFound); }

namespace {
constexpr int32_t kE505aFiles[] = {367, 406, 481, -1};  // ours
}  // namespace

void E505A_PREFETCH(ControllerState* state) { ascr_next_area_read_control(state, 3, kE505aFiles); }
