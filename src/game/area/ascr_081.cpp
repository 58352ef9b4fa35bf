// Area 0x081: two entries; its way out leads back to area 0x005, door 0.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaEntryPoint kEntries[] = {{350, 134, 2050, 0}, {350, 134, 1660, 0}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{1, {0x005, 0}, 0, 1, 0}, {-1}};
}  // namespace

void ascr_081_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
