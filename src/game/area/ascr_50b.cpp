// Area 0x50B: the boat shed under the quay; its only way out is back to the quay (0x503).
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/event/event_controllers.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{302, 5, 772, 0x800}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x15, 0, 0, 1, {}, 0, 300, 5, 500},
    {0, 5, 0x17, 0, 0, 1, {}, 0, 150, 5, 300},
    {0, 5, 0x17, 0, 1, 1, {}, 0, 250, 5, 300},
    {0, 5, 0x17, 0, 2, 1, {}, 0, 350, 5, 300},
    {0, 5, 0x17, 0, 3, 1, {}, 0, 450, 5, 300},
    {0, 6, 0xa2, 0, 0, 1, {}, 0, 500, 5, 600},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {{1, {0x503, 2}, 0, 1, 0}, {-1}};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch}};
constexpr ControllerDescriptor kNoControllers[1] = {};

}  // namespace

void ascr_50b_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kNoControllers);
}
