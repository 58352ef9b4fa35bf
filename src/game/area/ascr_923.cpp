// Areas 0x923, 0x925 and 0x927: the passages before the last shrine, which only set up.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Set on each setup pass of 0x923 and not cleared here.
constexpr uint32_t kFlagDoorsHeld = 130;

constexpr AreaEntryPoint kEntries[] = {{17799, 704, 20016, 3331}, {21300, 704, 19700, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x33, 0, 0, 1, {}, 0, 18000, 704, 20000},
    {0, 5, 0x34, 0, 0, 1, {}, 0, 18500, 704, 19900},
    {0, 6, 0xb6, 0, 0, 1, {}, 0, 19000, 704, 19800},
    {0, 5, 0x45, 0, 0, 1, {}, 0, 21000, 704, 19700},
    {-1},
};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x925, 0}, 0, 1, 0},
    {2, {0, 0}, 0, 3, 0},
    {2, {1, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr923Prefetch0}};
// Holds just a default item, the same entry that closes the longer item list of area 0x927, so
// this stage has no items of its own.
constexpr SceneEffectItem kNoItems[] = {SceneEffectItem{}};
constexpr int32_t kTo925[] = {925, 406, 481, -1};  // ours

}  // namespace

void ascr_923_prefetch_0() { loader_next_area_read(kTo925); }

void ascr_923_main() {
  // All the work belongs to step 0; later passes leave at once, so nothing here is refreshed while
  // the area runs.
  if (g_AreaState.step != 0) return;
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0, 0);
  ascr_passage_start(kEntries, kObjects, kCallbacks, kTriggers);
  // The count is set per area: 400 here against 120 in 0x927.
  effect_set_preroll_steps(400);
  game_flag_set(kFlagDoorsHeld);
}
