// Area 0x508: the ship's hold. Its first visit marks the hold as found (flag 1478).
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagFound = 1478;
constexpr AreaEntryPoint kEntries[] = {{1003, 500, 1210, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x70, 0, 0, 1, {}, 0, 900, 500, 900},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 1100, 500, 900},
    {0, 5, 0x15, 0, 0, 1, {}, 0, 1000, 500, 700},
    {0, 6, 0xa2, 0, 0, 1, {}, 0, 1000, 500, 1100},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {{1, {0x507, 0}, 0, 1, 0}, {2, {0, 0}, 0, 2, 0}, {-1}};
constexpr ControllerDescriptor kNoControllers[1] = {};
// The sound's place is ours.
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {1000, 600, 900}}};

}  // namespace

void ascr_508_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kNoControllers);
  if (!game_flag_test(kFlagFound)) game_flag_set(kFlagFound);
}
