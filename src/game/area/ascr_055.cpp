// Area 0x055: a dead end below area 0x053 with one pick-up.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {
constexpr uint32_t kFlagVisited = 1550;
constexpr uint16_t kPrerollSteps = 120;
// Only the first entry has a position; the other two are zero-filled, which puts them at the
// origin with angle 0.
constexpr AreaEntryPoint kEntries[] = {{300, 0, 750, 2048}, {}, {}};
constexpr TriggerRecord kTriggers[] = {{1, {0x053, 1}, 0, 1, 0}, {-1}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {1550, 3072, 116, 1, 0, 0}, 3072, 500, 0, 200}, {-1}};
}  // namespace

void ascr_055_main() {
  // All the work belongs to step 0, so the visited flag is set when the room is set up, not when
  // the pick-up is taken.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  game_flag_set(kFlagVisited);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  effect_set_preroll_steps(kPrerollSteps);
}
