// Area 0xD04: the hall above the lift. Its question opens the way back down to the lift's top.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagAsked = 3072;
constexpr uint16_t kPrerollSteps = 360;

constexpr AreaEntryPoint kEntries[] = {{2106, 2296, 1906, 0x65c}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xe6, 0, 0, 0, {}, 0, 2360, 400, 4837},
    {0, 5, 0x5f, 0, 0, 1, {2064, 3073, 357, 1}, 0, 3416, 1770, 1320},
    {-1},
};
// Condition index of the exit to 0xD03 is ours.
constexpr TriggerRecord kTriggers[] = {
    {18, {0, uint16_t(kFlagAsked)}, 0, 2, kAcceptD04Flag3072Clear},
    {2, {1, 0}, 0, 3, 0},
    {1, {0xd03, 2}, 0, 6, kAcceptD04Flag3072Set},
    {1, {0xd05, 0}, 0, 1, 0},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrD04Prefetch0, kAscrD04Prefetch1}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
// The next areas' files (ours), ended by -1.
constexpr int32_t kToD03[] = {495, 406, 481, -1};
constexpr int32_t kToD05[] = {507, 406, 481, -1};

}  // namespace

void ascr_d04_prefetch_0() { loader_next_area_read(kToD03); }
void ascr_d04_prefetch_1() { loader_next_area_read(kToD05); }

void ascr_d04_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
  ascr_ambient_start(kSounds, std::size(kSounds));
  effect_set_preroll_steps(kPrerollSteps);
  ascr_staged_overlays();
}
