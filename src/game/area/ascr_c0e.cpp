// Area 0xC0E: the far end of the wood, where the spawn waves follow the camera zones.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/area_waves.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr float kDrawRange = 1060.0f;
constexpr AreaEntryPoint kEntries[] = {{6077, 504, 18982, 0x823}};
// This area places no objects: the list is just the end record.
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr uint8_t kHookPoint[kHookPointBytes] = {};
constexpr TriggerRecord kTriggers[] = {
    {1, {0xc0c, 0}, 0, 1, 0},
    {2, {0, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 3, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrC0ePrefetch0}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
// The next area's files (ours), ended by -1.
constexpr int32_t kNext[] = {962, 406, 481, -1};

}  // namespace

void ascr_c0e_prefetch_0() { loader_next_area_read(kNext); }

// Setup belongs to step 0 alone. On other steps a call only runs wave_control_c0e, so objects,
// triggers and the ambient sound are not set up again each frame.
void ascr_c0e_main() {
  if (g_AreaState.step != 0) {
    wave_control_c0e();
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  // The count has to match kHookPoint, which holds a single zeroed record, where ascr_c0c_main
  // passes three.
  area_spawn_kind30(kHookPoint, 1);
  ascr_register_triggers(kTriggers);
  effect_set_draw_range(kDrawRange);
  ascr_ambient_start(kSounds, std::size(kSounds));
}
