// Area 0x909: a rain passage between 0x906 and the far side of the stage.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

// Sets the passage up while the area step is 0 and keeps its rain and thunder running in later
// frames. The room has no event set-up of its own, so ascr_909_main registers the triggers itself.
// Flag 352 chooses between two of them through the pair of accept functions, and g_thunder is
// shared by the start and frame calls.
constexpr uint32_t kFlagPassed = 352;
constexpr int32_t kRain = 0x9090;

constexpr AreaEntryPoint kEntries[] = {{400, 100, 1500, 1024}, {1280, 100, 800, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 700, 100, 1300},
    {0, 6, 0xb6, 0, 0, 1, {}, 0, 900, 100, 1000},
    {0, 6, 0x7d, 0, 0, 1, {}, 0, 1100, 100, 900},
    {-1},
};
// The first and third rows have the same fourth field, 1, but opposite conditions: flag 352 clear
// admits the row for 0x906, flag 352 set admits the kind-2 row instead, so the two are not
// accepted together.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x906, 0}, 0, 1, kAccept909Flag352Clear},
    {1, {0x91a, 0}, 0, 2, 0},
    {2, {0, 1}, 0, 1, kAccept909Flag352Set},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 3, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr909Prefetch0, kAscr909Prefetch1}};
// Prefetch lists are ours.
constexpr int32_t kTo906a[] = {895, 406, 481, -1};
constexpr int32_t kTo906b[] = {895, 909, 406, 481, -1};
constexpr int32_t kTo91a[] = {1190, 406, 481, -1};

int32_t g_thunder;

}  // namespace

int32_t& ascr_909_thunder() { return g_thunder; }
void ascr_909_prefetch_0() { ascr_prefetch_by_set({nullptr, kTo906a, kTo906b, nullptr}); }
void ascr_909_prefetch_1() { loader_next_area_read(kTo91a); }
int32_t ascr_909_accept_flag352_clear() { return !game_flag_test(kFlagPassed); }
int32_t ascr_909_accept_flag352_set() { return game_flag_test(kFlagPassed); }

void ascr_909_main() {
  if (g_AreaState.step != 0) {
    ascr_rain_room_frame(g_thunder, kRain);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_rain_room_start(g_thunder, kRain);
}
