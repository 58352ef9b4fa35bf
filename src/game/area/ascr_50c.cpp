// Area 0x50C: the passage from the boat shed to the warehouse row, which leads to the flooded
// row (0x511) once the harbour is flooded (flag 300).
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagFlooded = 300;
constexpr AreaEntryPoint kEntries[] = {{7117, 249, 6100, 0x400}, {6500, 249, 6100, 0xc00}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x501, 2}, 0, 1, kAccept50cFlag300Clear},
    {1, {0x511, 2}, 0, 1, kAccept50cFlag300Set},
    {1, {0x50b, 0}, 0, 2, 0},
    {-1},
};
constexpr ControllerDescriptor kNoControllers[1] = {};

}  // namespace

void ascr_50c_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kNoControllers);
}

int32_t ascr_50c_accept_flag300_clear() { return !game_flag_test(kFlagFlooded); }
int32_t ascr_50c_accept_flag300_set() { return game_flag_test(kFlagFlooded); }
