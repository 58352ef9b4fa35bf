// Area 0xC0C: the gate before the wisp wood.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr float kDrawRange = 1050.0f;
constexpr AreaEntryPoint kEntries[] = {{5895, 900, 13888, 0x800}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {1585, 3072, 354, 1}, 0x236, 8926, 1918, 10181}, {-1}};
// Holds three zeroed records; the 3 must stay equal to the count that ascr_c0c_main passes to
// area_spawn_kind30.
constexpr uint8_t kHookPoints[3 * kHookPointBytes] = {};
constexpr TriggerRecord kTriggers[] = {
    {1, {0xc00, 0}, 0, 1, 0},
    {2, {0, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 3, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrC0cPrefetch0}};
// The next area's files (ours), ended by -1.
constexpr int32_t kNext[] = {237, 406, 481, -1};

}  // namespace

void ascr_c0c_prefetch_0() { loader_next_area_read(kNext); }

// Does its work only while the area step is 0. On a later step it returns at once, so the gate has
// no frame work here, unlike ascr_c0d_main and ascr_c0e_main, which run their spawn waves then.
void ascr_c0c_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  area_spawn_kind30(kHookPoints, 3);
  ascr_register_triggers(kTriggers);
  effect_set_draw_range(kDrawRange);
}
