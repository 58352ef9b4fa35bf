// Area 0x072: the flooded shaft of the tower.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagVisited = 479;
constexpr float kWaterLevel = 1210.0f;

constexpr AreaEntryPoint kEntries[] = {{1751, 1699, 509, 1024}, {1829, 1699, 3123, 2048}};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x071, 1}, 0, 1, 0}, {1, {0x073, 0}, 0, 2, 0}, {2, {3, 3}, 0, 3, 0},
    {13, {0, 0}, 0, 8, 0},    {13, {1, 0}, 0, 7, 0},    {-1},
};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xac, 0, 0, 1, {}, 3072, 1570, 1870, 3100},
    {0, 5, 0xad, 0, 0, 1, {}, 1024, 1560, 1370, 2280},
    {0, 5, 0xad, 0, 1, 1, {}, 1024, 1560, 1370, 2540},
    {0, 5, 0xad, 0, 2, 1, {}, 1024, 1560, 1370, 2795},
    {-1},
};

// The hook point's record belongs to the stage object that reads it; not given here.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

// The sound's source is the room's data, not given here: it sits at the origin.
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {}}};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {747, 481, -1};  // Area/area071.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {744, 524, 481,
                                  -1};  // Area/area073.ldt, Enemy/em1b.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {{kAscr072Prefetch0, kAscr072Prefetch1}};
}  // namespace

void ascr_072_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_072_prefetch_1() { loader_next_area_read(kPrefetch1); }

void ascr_072_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  game_flag_set(kFlagVisited);
  g_AreaState.water_level = kWaterLevel;
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPoint, 1);
  ascr_ambient_start(kSounds, std::size(kSounds));
}
