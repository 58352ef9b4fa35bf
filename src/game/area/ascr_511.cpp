// Area 0x511: the warehouse row under the flood. The way up to the rope walk (0x509) opens once
// the flooded row's ladder is down (flag 1285).
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagLadder = 1285;
constexpr AreaEntryPoint kEntries[] = {{5550, 250, 5650, 0x400}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x510, 1}, 0, 1, 0},
    {1, {0x509, 1}, 0, 2, kAccept511Flag1285Set},
    {1, {0x50c, 0}, 0, 3, 0},
    {2, {0, 0}, 0, 2, kAccept511Flag1285Clear},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch}};
constexpr ControllerDescriptor kNoControllers[1] = {};

}  // namespace

void ascr_511_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  scrfx_set_stage_data(0, emu::to_addr(ascr_flood_waters()), 0);
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kNoControllers);
}

int32_t ascr_511_accept_flag1285_set() { return game_flag_test(kFlagLadder); }
int32_t ascr_511_accept_flag1285_clear() { return !game_flag_test(kFlagLadder); }
