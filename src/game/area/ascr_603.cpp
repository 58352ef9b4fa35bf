// Area 0x603: the cloister behind the chapel, where character 0 hands over item 405.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage6.h"
#include "game/effect/effect_placed_list.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagT603aSeen = 468, kFlagGiven = 2571;
constexpr int32_t kEventFile = 638;
constexpr int32_t kRelic = 405;

constexpr AreaEntryPoint kEntries[] = {{1500, 5, 850, 0}, {1500, 5, 2880, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x84, 0, 0, 1, {}, 0, 1300, 5, 1500},
    {0, 5, 0x84, 0, 1, 1, {}, 0, 1700, 5, 1500},
    {0, 5, 0x56, 0, 0, 1, {}, 0, 1500, 5, 1800},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 1400, 5, 1000},
    {0, 5, 0x15, 0, 0, 1, {}, 0, 1600, 5, 1000},
    {0, 6, 0x20, 0, 0, 1, {}, 0, 1200, 5, 2200},
    {0, 6, 0x20, 0, 1, 1, {}, 0, 1500, 5, 2200},
    {0, 6, 0x20, 0, 2, 1, {}, 0, 1800, 5, 2200},
    {-1},
};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x602, 1}, 0, 1, 0},
    {1, {0x604, 0}, 0, 2, kAccept603Flag468Set},
    {5, {0, 0}, 0, 3, kAccept603T603a},
    {2, {0, 0}, 0, 4, kAccept603Msg0},
    {8, {0, uint16_t(kRelic), 0, uint16_t(kFlagGiven)}, 0, 4, kAccept603ItemCheck},
    {2, {259, 0}, 0, 5, 0},
    {13, {0, 0}, 0, 6, 0},
    {13, {1, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};
constexpr ControllerDescriptor kControllerList[] = {{kCtlT603aCamera, "T603A_CAMERA_CONTROL"}, {}};
constexpr TriggerView kView = {{1490.09f, 193.20f, 2614.59f}, 0xfb2, 0x803, 0, {}, 480.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x070b0001, 1500, 60, 1800, {}}, {0xff, 0, 0, 0, {}}};
// The sound id is that of the bell in area 0x601, but here it is started and kept with no flag
// test.
constexpr AreaAmbientSound kSounds[] = {{0x2008405, 0, false, {}}};
constexpr SceneEffectItem kNoItems[1] = {};

bool flag(uint32_t n) { return game_flag_test(n); }

constexpr AreaCameraCut kT603aCut = {{1440, 247.6f, 2794.8f}, 0xf2b, 0x898, 0, 480.3f};

}  // namespace

// Step 0 sets the cloister up once; later calls keep the ambient sound alive and do nothing else.
// The triggers are not registered here but in the event set-up below.
void ascr_603_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  // An empty item table is still handed over, and both other tables are given as zero.
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  effect_spawn_list(kPlaced);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// T603A is marked as pending until flag 468 is set, by adding bit 0 so that other bits of the mask
// survive. The event file and the triggers are asked for either way, since the exits and messages
// need the triggers after the event too.
void ascr_603_event_setup() {
  if (!flag(kFlagT603aSeen)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Guards the way on to area 0x604, which therefore stays shut until T603A has been seen.
int32_t ascr_603_accept_flag468_set() { return flag(kFlagT603aSeen); }
// Giving the item comes first: flag 2571 must be set before the event may start, and flag 468 then
// stops it from starting again.
int32_t ascr_603_accept_t603a() { return !flag(kFlagT603aSeen) && flag(kFlagGiven); }
// The message is for the time before the item is given. It does not ask whether the player holds
// item 405, so it can hold true together with the item check below.
int32_t ascr_603_accept_msg0() { return ascr_message_sound_if(!flag(kFlagGiven)); }
// Needs at least one of item 405 and flag 2571 still clear. The trigger record carries the same
// item and flag numbers, so they come from the shared constants.
int32_t ascr_603_accept_item_check() { return !flag(kFlagGiven) && item_count(0, kRelic) > 0; }

void T603A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT603aCut); }
