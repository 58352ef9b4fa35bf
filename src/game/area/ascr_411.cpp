// Area 0x411: a small room off area 0x410, with a fixed view for its in-area modes.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/stage/area_state.h"

namespace {

// The entry and the object are ours.
constexpr AreaEntryPoint kEntries[] = {{900, 300, 1900, 0x800}};
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x14, 0, 0, 1, {}, 0, 800, 300, 1600}, {-1}};
constexpr TriggerRecord kTriggers[] = {{1, {0x410, 1}, 0, 1, 0}, {-1}};
constexpr TriggerView kView = {{829.46f, 419.51f, 1749.69f}, 0xe30, 0xa78, 0, {}, 430.3f};

}  // namespace

void ascr_411_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_set_view(kView);
}
