// Area 0x806: a passage of stage 8 whose effect layer follows the camera's zone.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/camera/camera_controller.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{2350, 2539, 2030, 0}, {1670, 2642, 2830, 2048}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 86, 0, 0, 1, {}, 0, 2200, 2539, 2200},
    {0, 5, 116, 0, 0, 1, {}, 0, 2000, 2600, 2500},
    {0, 5, 95, 0, 0, 1, {}, 0, 1800, 2642, 2700},
    {-1},
};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x805, 1}, 0, 1, 0}, {1, {0x807, 0}, 0, 2, 0},
    {2, {0, 0}, 0, 3, 0},     {2, {0, 0}, 0, 4, 0},
    {13, {0, 0}, 0, 5, 0},    {13, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},    {13, {1, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr806Prefetch0, kAscr806Prefetch1}};
// Holds the same numbers as kNext1Set1, so the two exits differ in their plain lists alone. Keep
// both in step if the shared content changes.
constexpr int32_t kNext0Set1[] = {704, 701, 722, 406, 481, -1};
constexpr int32_t kNext0[] = {704, 701, 406, 481, -1};
constexpr int32_t kNext1Set1[] = {704, 701, 722, 406, 481, -1};
constexpr int32_t kNext1[] = {706, 707, 760, 406, 481, -1};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
constexpr auto kFlashes = ascr8::line<2>(ascr8::flash(2100, 2700, 2300), 200, 200);
constexpr uint8_t kLayerSwitches[] = {0xfe, 0xfd};

// A value of -1 stands for no zone yet; set-up puts it back on every entry.
int32_t g_last_zone = -1;

}  // namespace

void ascr_806_prefetch_0() { ascr8_next_area_by_set(kNext0Set1, kNext0); }
void ascr_806_prefetch_1() { ascr8_next_area_by_set(kNext1Set1, kNext1); }

// Step 0 builds the area; later calls keep the sound and pass the camera's current zone on to the
// layer switch.
void ascr_806_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    // The zone comes from the camera and not from the player's position. Unlike layer_check in
    // area 0x805, a running event isn't treated as zone 0.
    ascr8_layer_by_zone(g_last_zone, cam_current_zone(&game_record().camera_controller),
                        kLayerSwitches, std::size(kLayerSwitches));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr8_fx11_spawn_all(kFlashes.d, std::size(kFlashes.d), 0);
  // The variable outlives a visit, so without this the first check would compare against the zone
  // in which the last visit ended.
  g_last_zone = -1;
  ascr_ambient_start(kSounds, std::size(kSounds));
}
