// Area 0x803: a room of stage 8 with set-up only.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/stage/area_state.h"

namespace {

// The second row is ours.
constexpr AreaEntryPoint kEntries[] = {{1650, 100, 1670, 2048}, {1200, 100, 900, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 183, 0, 0, 1, {}, 0, 1400, 100, 1300}, {0, 5, 183, 0, 1, 1, {}, 0, 1500, 100, 1300},
    {0, 5, 183, 0, 2, 1, {}, 0, 1600, 100, 1300}, {0, 5, 183, 0, 3, 1, {}, 0, 1700, 100, 1300},
    {0, 5, 178, 1, 0, 1, {}, 0, 1300, 100, 1100}, {0, 5, 88, 0, 0, 1, {}, 0, 1100, 100, 1000},
    {0, 5, 95, 0, 0, 1, {}, 0, 1000, 100, 1500},  {-1},
};
constexpr TriggerView kView = {{854.5f, 255.15f, 746.03f}, 0, 1024, 0, {}, 430.3f};
// Condition indices and the records' other bytes are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x802, 1}, 0, 1, 0},
    {1, {0x802, 2}, 0, 2, 0},
    {3, {2344, 0, 140, 1}, 0, 3, 0},
    {11, {0, 0}, 0, 4, kAccept8Flag1240Set},
    {11, {1, 0}, 0, 5, kAccept8Flag1240Set},
    {2, {1, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {-1},
};
// The slot number ties a routine to its pair of lists: slot 0 uses the kNext0 pair, slot 1 the
// kNext1 pair.
constexpr AreaExitHookTable kCallbacks = {{kAscr803Prefetch0, kAscr803Prefetch1}};
constexpr int32_t kNext0Set1[] = {696, 413, 406, 481, -1};
constexpr int32_t kNext0[] = {696, 413, 601, 406, 481, -1};
// This pair differs in its second number alone, 528 against 760, while the kNext0 pair differs by
// 601 being present or not.
constexpr int32_t kNext1Set1[] = {696, 528, 601, 406, 481, -1};
constexpr int32_t kNext1[] = {696, 760, 601, 406, 481, -1};

}  // namespace

void ascr_803_prefetch_0() { ascr8_next_area_by_set(kNext0Set1, kNext0); }
void ascr_803_prefetch_1() { ascr8_next_area_by_set(kNext1Set1, kNext1); }

// Does nothing once step is nonzero. The routine doesn't write step itself, so the whole set-up
// would run again on a further call made with step still 0.
void ascr_803_main() {
  if (g_AreaState.step != 0) return;
  // Comes before the hooks, objects and triggers, the same order that the other stage 8 areas
  // keep.
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_view(kView);
  ascr_register_triggers(kTriggers);
}
