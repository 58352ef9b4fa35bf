// Area 0x005: its one way out leads to area 0x081, door 1.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaEntryPoint kEntries[] = {{1870, 650, 2050, 2048}, {}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{1, {0x081, 1}, 0, 1, 0}, {-1}};
}  // namespace

void ascr_005_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
