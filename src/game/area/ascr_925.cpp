// Area 0x925: a passage between 0x923 and 0x927 that only sets up.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9b.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{1765, 1499, 1840, 2048}, {1100, 3700, 1500, 900}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x27, 0, 0, 1, {}, 0, 1500, 1499, 1700}, {-1}};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x923, 1}, 0, 1, 0},
    {1, {0x927, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 3, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr925Prefetch0, kAscr925Prefetch1}};
// Prefetch lists are ours.
constexpr int32_t kTo923[] = {923, 406, 481, -1};
constexpr int32_t kTo927[] = {927, 406, 481, -1};

}  // namespace

void ascr_925_prefetch_0() { loader_next_area_read(kTo923); }
void ascr_925_prefetch_1() { loader_next_area_read(kTo927); }

void ascr_925_main() {
  if (g_AreaState.step != 0) return;
  ascr_passage_start(kEntries, kObjects, kCallbacks, kTriggers);
}
