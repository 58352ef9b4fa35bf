// Area 0x914: the tile room beside the tile hall, crossed with the companion; its floor group is
// down until flag 521 raises it.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"

namespace {

// Flag 521 decides the floor groups, the camera data and two of the trigger tests, so setup and
// triggers agree on whether the floor is up.
constexpr uint32_t kFlagRaised = 521, kFlagRain = 354, kFlagExitB50 = 3181;
constexpr int32_t kRain = 0x9140;
constexpr uint32_t kGlintSound = 0x4001a03;
constexpr int32_t kGlintParam = 0x9141;

constexpr AreaEntryPoint kEntries[] = {
    {4711, 637, 3255, 3038}, {1500, 1637, 200, 0}, {3700, 830, 2920, 0}, {2163, 1528, 990, 1152}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 4500, 637, 3100},
    {0, 6, 0x4b, 0, 0, 1, {}, 0, 3000, 830, 2000},
    {0, 6, 0x4b, 1, 0, 1, {}, 0, 3100, 830, 2000},
    {0, 6, 0x4b, 2, 0, 1, {}, 0, 3200, 830, 2000},
    {0, 6, 0x4b, 3, 0, 1, {}, 0, 3300, 830, 2000},
    {0, 6, 0x4a, 0, 0, 1, {}, 0, 3000, 830, 2100},
    {0, 6, 0x4a, 1, 0, 1, {}, 0, 3100, 830, 2100},
    {0, 6, 0x4a, 2, 0, 1, {}, 0, 3200, 830, 2100},
    {0, 6, 0x4a, 3, 0, 1, {}, 0, 3300, 830, 2100},
    {0, 6, 0x4c, 0, 0, 1, {}, 0, 3000, 830, 2200},
    {0, 6, 0x4c, 1, 0, 1, {}, 0, 3100, 830, 2200},
    {0, 6, 0x4c, 2, 0, 1, {}, 0, 3200, 830, 2200},
    {0, 6, 0x4c, 3, 0, 1, {}, 0, 3300, 830, 2200},
    {0, 6, 0x4d, 0, 0, 1, {}, 0, 2500, 1000, 1500},
    {0, 6, 0xb6, 0, 0, 1, {}, 0, 2200, 1528, 1100},
    {0, 5, 0xeb, 0, 0, 1, {}, 0, 1600, 1637, 400},
    {-1},
};
// Regions and fade-out parameters are ours.
constexpr TriggerRecord kTriggers[] = {
    {2, {5, 2}, 0, 1, kAccept91xCompanionAway},
    {2, {5, 2}, 0, 2, kAccept91xCompanionAway},
    {2, {6, 0}, 0, 2, kAccept914Flag354Set},
    {1, {0x913, 0}, 0, 1, kAccept91xCompanionGate},
    {1, {0x916, 1}, 0, 2, kAccept914Exit916},
    {1, {0x915, 0}, 0, 3, kAccept914Exit915},
    {2, {4, 2}, 0, 3, 0},
    {11, {0x914, 3}, 0, 4, kAccept914Character0},
    {11, {0x914, 1}, 0, 5, kAccept914Character0},
    {2, {4, 2}, 0, 4, 0},
    {2, {0, 0}, 0, 6, kAccept914Flag521Clear},
    {1, {0xb50, 0}, 0, 0, kAccept914ExitB50},
    {13, {0, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 10, 0},
    {13, {2, 0}, 0, 11, 0},
    {13, {3, 0}, 0, 12, 0},
    {-1},
};
// The order here pairs with the numbered prefetch functions: hook 0 reads for 0x913, 1 for 0x916,
// 2 for 0x915 and 3 for 0xb50.
constexpr AreaExitHookTable kCallbacks = {
    {kAscr914Prefetch0, kAscr914Prefetch1, kAscr914Prefetch2, kAscr914Prefetch3}};
// The floor group's move records (ours); the first lowers it.
constexpr CollisionGroupRequest kFloorMoves[] = {{2, 1, {}, 2, {}, {}, {}},
                                                 {2, 1, {}, 1, {}, {}, {}}};

// Prefetch lists are ours.
constexpr int32_t kTo913[] = {913, 406, 481, -1};
constexpr int32_t kTo916[] = {916, 406, 481, -1};
constexpr int32_t kTo915[] = {915, 406, 481, -1};
// The first entry is a loader number, not the area id: 0xb50 uses 1180, while 0x913 happens to use
// 913.
constexpr int32_t kToB50[] = {1180, 406, 481, -1};

int32_t g_thunder;

bool flag(uint32_t n) { return game_flag_test(n); }
uint8_t character() { return game_player().kind; }
CameraController* camera() { return &game_record().camera_controller; }

// Groups 1 and 2 exclude each other. Raised shows 1 and hides 2, lowered does the reverse, so both
// calls are needed whichever state is wanted.
void floor_groups(bool raised) {
  ascr_stage_group_show(1, raised);
  ascr_stage_group_show(2, !raised);
}

}  // namespace

int32_t& ascr_914_thunder() { return g_thunder; }
void ascr_914_prefetch_0() { loader_next_area_read(kTo913); }
void ascr_914_prefetch_1() { loader_next_area_read(kTo916); }
void ascr_914_prefetch_2() { loader_next_area_read(kTo915); }
void ascr_914_prefetch_3() { loader_next_area_read(kToB50); }

void ascr_914_main() {
  // After setup only the rain needs attention; the floor, camera data and glint are decided once
  // below and are not looked at again here.
  if (g_AreaState.step != 0) {
    ascr_rain_room_frame(g_thunder, kRain, kFlagRain);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
  // The door picks the camera data and the glint further down. It indexes the same four arrivals
  // as kEntries, 0 to 3.
  const uint8_t door = ascr_current_door();
  if (!flag(kFlagRaised)) {
    // Only the lowered state needs a move; with flag 521 set the collision group is left where it
    // is. The collision move and the visible groups must change together, or the floor seen would
    // differ from the floor stood on.
    collision_group_move(&kFloorMoves[0]);
    floor_groups(false);
    cam_select_data_set(camera(), 2);
  } else {
    floor_groups(true);
    // Doors 0 and 2 give camera data 1, doors 1 and 3 give 0. The lowered floor above uses 2
    // whatever the door.
    cam_select_data_set(camera(), door == 0 || door == 2 ? 1 : 0);
  }
  light_set_param(1, 1, 0);
  // Door 3 is the fourth entry, and the glint and its sound sit at exactly that entry's position,
  // 2163, 1528, 990.
  if (door == 3) {
    Vec4 at{2163, 1528, 990, 1};
    fx11_spawn_glint(&at, 0x80);
    se_request(kGlintSound, kGlintParam, &at, 0, 0, 0, 0);
  }
  ascr_rain_room_start(g_thunder, kRain, kFlagRain);
}

int32_t ascr_914_accept_flag354_set() { return flag(kFlagRain); }
// Character 2 depends only on the companion being near, and flag 354 is not consulted. For any
// other character the exit is open only while flag 354 is clear.
int32_t ascr_914_accept_exit916() {
  return character() == 2 ? ascr_companion_near() : !flag(kFlagRain);
}
// Both conditions are needed: character 0 and the raised floor.
int32_t ascr_914_accept_exit915() { return character() == 0 && flag(kFlagRaised); }
int32_t ascr_914_accept_character0() { return character() == 0; }
int32_t ascr_914_accept_flag521_clear() { return !flag(kFlagRaised); }
// This test has a side effect. When flag 3181 is set it clears flags 1169 to 1182, both ends
// included, 14 in all, before accepting. A refusal changes nothing, so do not call it merely to
// ask whether the exit is open.
int32_t ascr_914_accept_exitb50() {
  if (!flag(kFlagExitB50)) return 0;
  for (uint32_t f = 1169; f <= 1182; ++f) game_flag_clear(f);
  return 1;
}
