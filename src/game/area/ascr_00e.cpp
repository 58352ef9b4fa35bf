// Area 0x00E: an entry and nothing else.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaEntryPoint kEntries[] = {{14210, 0, 15000, 1024}, {}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};
}  // namespace

void ascr_00e_main() {
  // Only step 0 sets the room up; a call at a later step returns before the player and the objects
  // are placed a second time.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
