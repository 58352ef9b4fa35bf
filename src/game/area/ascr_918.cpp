// Area 0x918: a plain passage at the end of the socket rooms.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9b.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

// The single arrival point, so only door 0 has an entry in this table.
constexpr AreaEntryPoint kEntries[] = {{135, 599, 500, 1024}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 300, 599, 600},
    {0, 5, 0x18, 0, 0, 1, {}, 0, 400, 599, 700},
    {0, 5, 0x18, 1, 0, 1, {}, 0, 500, 599, 700},
    {0, 5, 0x69, 0, 0, 1, {}, 0, 600, 599, 800},
    {0, 5, 0x69, 1, 0, 1, {}, 0, 700, 599, 800},
    {0, 5, 0xea, 0, 0, 1, {}, 0, 300, 599, 900},
    {0, 5, 0xea, 1, 0, 1, {}, 0, 400, 599, 900},
    {0, 5, 0xea, 2, 0, 1, {}, 0, 500, 599, 900},
    {0, 5, 0xea, 3, 0, 1, {}, 0, 600, 599, 900},
    {0, 5, 0xea, 4, 0, 1, {}, 0, 700, 599, 900},
    {0, 5, 0xea, 5, 0, 1, {}, 0, 800, 599, 900},
    {0, 6, 0x72, 0, 0, 1, {}, 0, 500, 599, 1100},
    {-1},
};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x917, 1}, 0, 1, 0},
    {13, {0, 0}, 0, 2, 0},
    {-1},
};
// One hook is enough, since the only exit leads back to 0x917.
constexpr AreaExitHookTable kCallbacks = {{kAscr918Prefetch0}};
constexpr int32_t kTo917[] = {917, 406, 481, -1};  // ours

}  // namespace

// The list does not depend on a flag, unlike the one area 0x917 uses for the way here.
void ascr_918_prefetch_0() { loader_next_area_read(kTo917); }

void ascr_918_main() {
  // All the work happens at step 0. The room keeps no state of its own and its exit carries no
  // accept test, so later calls have nothing to do.
  if (g_AreaState.step != 0) return;
  ascr_passage_start(kEntries, kObjects, kCallbacks, kTriggers);
}
