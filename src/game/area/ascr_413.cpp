// Area 0x413: the room behind area 0x402's upper exit. As in 0x410 its question's answer shows
// a follow-up message once.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/event/event_controllers.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagAnswered = 3072;

// The entry, object and the second sound's position are ours.
constexpr AreaEntryPoint kEntries[] = {{1500, 500, 600, 0}};
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x14, 0, 0, 1, {}, 0, 1300, 500, 1400}, {-1}};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x402, 2}, 0, 1, 0},
    {2, {4, 0}, 0, 2, kAccept4xxFollowUp},
    {18, {5, uint16_t(kFlagAnswered)}, 0, 2, 0},
    {2, {3, 0}, 0, 3, 0},
    {2, {8, 0}, 0, 4, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage4Prefetch, kAscrStage4Prefetch}};

constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {1500, 700, 1500}, 94000},
};

constexpr SceneEffectItem kNoItems[1] = {};
constexpr ControllerDescriptor kNoControllers[1] = {};

}  // namespace

void ascr_413_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, 1);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kNoControllers);
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0, 0);
  ascr_ambient_start(kSounds, std::size(kSounds));
}
