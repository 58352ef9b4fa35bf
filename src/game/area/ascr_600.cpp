// Area 0x600: the gate of stage 6, between area 0x407 and the bell tower.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage6.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{1233, 162, 342, 0xc18}, {304, 162, 341, 0x400}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xee, 0, 0, 1, {}, 0, 700, 162, 500}, {0, 5, 0xee, 0, 1, 1, {}, 0, 900, 162, 500}, {-1}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x601, 0}, 0, 1, 0},
    {1, {0x407, 1}, 0, 2, 0},
    {2, {0, 0}, 0, 3, 0},
    {2, {1, 0}, 0, 4, 0},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};
constexpr TriggerView kView = {{860, 345, 425}, 0xdd2, 0xe06, 0, {}, 430.3f};

}  // namespace

void ascr_600_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_set_view(kView);
}
