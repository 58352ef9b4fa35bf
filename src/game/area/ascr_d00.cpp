// Area 0xD00: an arrival point with nothing but the player's place.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_staged.h"
#include "game/stage/area_state.h"

namespace {
constexpr AreaEntryPoint kEntries[] = {{99386, 26690, 99340, 0x9db}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};
}  // namespace

void ascr_d00_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
