// Area 0x712: the pool room of 0x702 in its later form. The same two water levels; once the
// sluice has been opened (flag 479) it stays drained and its two zones stay off.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_702_pool.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/area_zone.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/water.h"

namespace {

using namespace pool_room;

constexpr uint32_t kFlagDrained = 479, kFlagDoorsHeld = 130;
// The stage object the later room adds (ours).
constexpr AreaObjectRecord kMoreObjects[] = {{0, 5, 20, 0, 0, 1, {}, 0, 1800, 1699, 700}, {-1}};

// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x711, 1}, 0, 1, 0},
    {1, {0x713, 0}, 0, 2, 0},
    {2, {0, 0}, 0, 3, kAccept702Flag479Clear},
    {2, {0, 0}, 0, 4, kAccept702Flag479Clear},
    {2, {1, 0}, 0, 5, kAccept712Flag479Set},
    {13, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 10);
constexpr AreaExitHookTable kCallbacks = {{kAscr712Prefetch0, kAscr712Prefetch1}};

constexpr int32_t kSlot0[] = {917, 918, 406, 481, -1};
constexpr int32_t kSlot1Set1[] = {523, 172, 524, 524, 525, 406, 481, -1};
constexpr int32_t kSlot1Set2[] = {523, 525, 406, 481, -1};
constexpr int32_t kSlot1Set3[] = {523, 525, 365, 931, 406, 481, -1};

bool drained() { return game_flag_test(kFlagDrained); }

}  // namespace

void ascr_712_prefetch_0() { loader_next_area_read(kSlot0); }
void ascr_712_prefetch_1() { ascr_prefetch_by_set({nullptr, kSlot1Set1, kSlot1Set2, kSlot1Set3}); }

// The room's two surfaces are those of 0x702: the full pool and the drained one.
void ascr_712_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  const bool dry = drained();
  g_AreaState.water_level = dry ? kDrainedLevel : kFullLevel;
  scrfx_set_stage_data(0, ascr_console_copy(ascr_702_waters(), 2 * sizeof(WaterSurface)), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_objects(kMoreObjects);
  ascr_set_exit_hooks(kCallbacks);
  if (!dry) {
    game_flag_set(kFlagDoorsHeld);
    area_spawn_objects(kGuards);
  }
  ascr_register_triggers(kTriggers);
  ascr_ambient_start(kSounds, std::size(kSounds));
  if (!dry) {
    for (uint32_t n = 0; n < kFloodDescriptions; ++n)
      if (const EffectDescription* d = ascr_area_description(n))
        fx03_spawn_from_desc(d, kFloodEffects);
  } else {
    area_zone_enable(1, 0);
    area_zone_enable(2, 0);
  }
}

int32_t ascr_712_accept_flag479_set() { return drained(); }
