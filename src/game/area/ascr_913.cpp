// Area 0x913: a rain passage crossed with the companion; a camera zone hides its first part group
// as in area 0x903.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

// One flag drives both the rain and the choice of prefetch list, so a change to it moves the two
// together.
constexpr uint32_t kFlagRain = 354;
constexpr int32_t kRain = 0x9130;

constexpr AreaEntryPoint kEntries[] = {{1551, 1260, 1719, 1017}, {1647, 906, 2346, 1096}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x74, 0, 0, 1, {}, 0, 1500, 1260, 1900},
    {0, 5, 0xeb, 0, 0, 1, {}, 0, 1600, 1100, 2000},
    {0, 5, 0xe7, 0, 0, 1, {}, 0, 1700, 1000, 2100},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 1650, 906, 2250},
    {-1},
};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {2, {0, 2}, 0, 3, kAccept91xCompanionAway},
    {2, {0, 2}, 0, 2, kAccept91xCompanionAway},
    {1, {0x912, 1}, 0, 1, kAccept91xCompanionGate},
    {1, {0x914, 0}, 0, 2, kAccept91xCompanionGate},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr913Prefetch0, kAscr913Prefetch1}};

// Prefetch lists are ours.
constexpr int32_t kTo912[] = {912, 406, 481, -1};
constexpr int32_t kTo914a[] = {914, 406, 481, -1};
constexpr int32_t kTo914b[] = {914, 916, 406, 481, -1};

// Handed by reference to the room start and to each later thunder run, so it must outlive a single
// call; ascr_913_thunder gives other code write access to the same word.
int32_t g_thunder;

}  // namespace

int32_t& ascr_913_thunder() { return g_thunder; }
void ascr_913_prefetch_0() { loader_next_area_read(kTo912); }
// With flag 354 set the list is 914, 916, 406, 481; with it clear, 916 is left out. The flag is
// read when the hook runs, not at setup.
void ascr_913_prefetch_1() { loader_next_area_read(game_flag_test(kFlagRain) ? kTo914b : kTo914a); }

void ascr_913_main() {
  // Any step but 0 takes this branch and returns, which keeps a running area from spawning its
  // objects or registering its triggers again.
  if (g_AreaState.step != 0) {
    ascr_rain_keep(kRain);
    // Added on every running call rather than once in the setup below.
    callback_list_add(&game_record().callbacks, callback_code(ascr_903_zone_groups));
    ascr_thunder_run(g_thunder, kFlagRain);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
  ascr_rain_room_start(g_thunder, kRain, kFlagRain);
}
