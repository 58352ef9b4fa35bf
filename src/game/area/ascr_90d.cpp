// Area 0x90D: a rain room with two loops of its own; its event moves an enemy actor to its place.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Sets up a rain room and keeps its two unplaced loops, rain and thunder going in later frames.
// ascr_90d_event_setup requests the event's resources and registers the triggers, and flag 351
// decides whether the event can still be accepted. Two controllers installed at the set-up serve
// the event: one places the enemy at a fixed frame, the other hands the list for the next area to
// a shared routine.
constexpr uint32_t kFlagE90daSeen = 351, kFlagPlayerHeld = 11;
constexpr int32_t kEventFile = 535;
constexpr int32_t kRain = 0x90d2;

constexpr AreaEntryPoint kEntries[] = {{2140, 299, 1200, 3072}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 0x47, 0, 0, 1, {}, 0, 1900, 299, 1400},
    {0, 6, 0x48, 0, 0, 1, {}, 0, 1600, 299, 1400},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 2000, 299, 1000},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {
    {1, {0x904, 2}, 0, 1, 0},
    {0, {0, 0}, 0, 0, kAccept90dE90da},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr90dPrefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtl90daEnemy, "E90DA_ENEMY_CONTROL"},
    {kCtl90daNextArea, "E90DA_NEXT_AREA_READ"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1106080f, 1, false, {}}};
// Prefetch lists are ours.
constexpr int32_t kTo904a[] = {897, 406, 481, -1};
constexpr int32_t kTo904b[] = {897, 903, 406, 481, -1};
constexpr int32_t kNextArea[] = {897, 406, 481, -1};

int32_t g_thunder;

}  // namespace

int32_t& ascr_90d_thunder() { return g_thunder; }
void ascr_90d_prefetch_0() { ascr_prefetch_by_set({nullptr, kTo904a, kTo904b, nullptr}); }

void ascr_90d_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    ascr_rain_room_frame(g_thunder, kRain);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_rain_room_start(g_thunder, kRain);
}

void ascr_90d_event_setup() {
  if (!game_flag_test(kFlagE90daSeen)) {
    progress().mask_a |= 0x1;
    // Each request is given the address of its own element, so the order matters: variant 0 goes
    // with 0x24, variant 1 with the kind-2 request and variant 2 with 0x17.
    const uint16_t variants[3] = {0, 1, 2};
    res_request_by_kind(3, 0x24, &variants[0]);
    res_request_by_kind(2, 0, &variants[1]);
    res_request_by_kind(3, 0x17, &variants[2]);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepting also changes state: it selects emset 2 and sets flag 11. Once flag 351 is set it
// returns 0 and touches neither.
int32_t ascr_90d_accept_e90da() {
  if (game_flag_test(kFlagE90daSeen)) return 0;
  g_AreaState.emset = 2;
  game_flag_set(kFlagPlayerHeld);
  return 1;
}

void E90DA_ENEMY_CONTROL(ControllerState*) {
  // The test is for one exact frame, so the move happens once per play and is not tried again if
  // the slot is empty in frame 2686.
  if (progress().event_frame != 2686) return;
  GameObject* enemy = ascr_event_slot(2);
  if (!enemy) return;
  // Keeps the old w and replaces just the place, at 299, the height of the room's entry point and
  // objects.
  enemy->position = Vec4{1710, 299, 1300, enemy->position.w};
  enemy->parameter = 1;
  enemy->step = 0;
  enemy->angles.y = 0;
}

void E90DA_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextArea);
}
