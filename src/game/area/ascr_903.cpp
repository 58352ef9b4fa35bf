// Area 0x903: a small rain room with one door to the tile hall; a camera zone hides its first
// part group.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/camera/camera_controller.h"
#include "game/flow/progress.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagPickupOpen = 1431, kFlagPickedUp = 2359;
constexpr int32_t kRain = 0x9030;

constexpr AreaEntryPoint kEntries[] = {{1569, 1280, 1726, 1056}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 1400, 1280, 1500},
    {0, 5, 0x18, 0, 0, 1, {}, 0, 1700, 1280, 1400},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {
    {1, {0x904, 0}, 0, 1, 0},
    {3, {uint16_t(kFlagPickedUp), 0, 0x160, 1}, 0, 0, kAccept903Pickup},
    {13, {0, 0}, 0, 2, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr903Prefetch0}};
// The hook point belongs to the kind-30 object that reads it; not given here.
constexpr uint8_t kHookPoints[kHookPointBytes] = {};

constexpr int32_t kNext1[] = {897, 906, 907, 406, 481, -1};
constexpr int32_t kNext2[] = {897, 906, 908, 406, 481, -1};

int32_t g_thunder;

}  // namespace

int32_t& ascr_903_thunder() { return g_thunder; }

void ascr_903_prefetch_0() { ascr_prefetch_by_set({nullptr, kNext1, kNext2, nullptr}); }

int32_t ascr_903_accept_pickup() {
  return game_flag_test(kFlagPickupOpen) && !game_flag_test(kFlagPickedUp);
}

void ascr_903_zone_groups() {
  ascr_stage_group_show(1, cam_current_zone(&game_record().camera_controller) != 1);
}

void ascr_903_main() {
  if (g_AreaState.step != 0) {
    callback_list_add(&game_record().callbacks, callback_code(ascr_903_zone_groups));
    ascr_rain_room_frame(g_thunder, kRain);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  area_spawn_kind30(kHookPoints, 1);
  ascr_rain_room_start(g_thunder, kRain);
}
