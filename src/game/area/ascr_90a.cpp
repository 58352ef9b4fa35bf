// Area 0x90A: the room before the castle view, with a placed and an unplaced loop of its own
// beside the rain.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr int32_t kRain = 0x90a2;

constexpr AreaEntryPoint kEntries[] = {{1000, 650, 450, 0}, {950, 650, 1090, 2048}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 0xb3, 0, 0, 1, {}, 0, 1100, 650, 700},
    {0, 5, 0xe2, 0, 0, 1, {}, 0, 900, 650, 700},
    {0, 6, 0x76, 0, 0, 1, {}, 0, 1200, 650, 900},
    {0, 5, 0x18, 0, 0, 1, {}, 0, 800, 650, 900},
    {-1},
};
// The hook point belongs to the kind-30 object that reads it; not given here.
constexpr uint8_t kHookPoints[kHookPointBytes] = {};
constexpr TriggerRecord kTriggers[] = {
    {1, {0x91a, 1}, 0, 1, 0},
    {1, {0x90b, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 3, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr90aPrefetch0, kAscr90aPrefetch1}};
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, true, {1400, 370, 950}},
    {0x1106080f, 1, false, {}},
};
// Prefetch lists are ours.
constexpr int32_t kTo90b[] = {904, 406, 481, -1};
constexpr int32_t kTo91a[] = {1190, 406, 481, -1};

int32_t g_thunder;

}  // namespace

int32_t& ascr_90a_thunder() { return g_thunder; }
void ascr_90a_prefetch_0() { loader_next_area_read(kTo90b); }
void ascr_90a_prefetch_1() { loader_next_area_read(kTo91a); }

void ascr_90a_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    ascr_rain_room_frame(g_thunder, kRain);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  area_spawn_kind30(kHookPoints, 1);
  ascr_thunder_draw(g_thunder);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_rain_start(kRain);
}
