// Area 0x00D: nothing of its own; the targeting candidates are gathered anew for it.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/object/targeting.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaEntryPoint kEntries[] = {{27698, 500, 27624, 0}, {}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};
}  // namespace

void ascr_00d_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  target_candidates_rebuild();
}
