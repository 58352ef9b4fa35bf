// Area 0x280: a bare area at area 0x200's two entries, with one way out.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2b.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaEntryPoint kEntries[] = {{6395, 450, 14879, 0x400}, {7953, 450, 14875, 0xc14}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{1, {0x201, 0}, 0, 1, 0}, {-1}};
}  // namespace

void ascr_280_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
