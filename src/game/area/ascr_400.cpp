// Area 0x400: only the parts of the room near the player are drawn. Its frame callback switches
// two part groups of the stage models and the drawing of the two water surfaces by where the
// player stands; its exits prefetch the next area's files by character and enemy set. Its one
// event, T400A, cuts the camera twice and sparkles over the lake.
#include "game/area/ascr_400.h"

#include <cstring>
#include <iterator>

#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/water.h"

uint8_t ascr_400_side = kAscr400NoSide;

namespace {

constexpr float kSideX = 7200.0f, kFarX = 7900.0f, kNearZ = 7750.0f;
constexpr uint32_t kNearGroup = 1, kFarGroup = 2;
// Type 1 draws nothing of a surface, type 4 its textured layer.
constexpr uint32_t kHidden = 1, kTextured = 4;
constexpr uint32_t kWaterCount = 2;

constexpr AscrWaterBox kWaterBoxes[kWaterCount] = {{{7500, 800, 2400}, {7900, 800, 7900}},
                                                   {{4800, 720, 7900}, {11000, 720, 8400}}};

// The next area's files, ended by -1.
constexpr int32_t k202Others[] = {
    598, 367, 365, 931, 641,
    756, 406, 481, -1};  // area202, npc02, em05, em20, em03, em11, ivuset, areaset
constexpr int32_t k202Set0[] = {598, 367, 406, 481, -1};
constexpr int32_t k202Set1Easy[] = {598, 367, 365, 406, 481, 822, 823, -1};  // + sb02, wp2000
constexpr int32_t k202Set1Hard[] = {598, 367, 365, 931, 406, 481, 822, 823, -1};
constexpr int32_t k202Set23[] = {598, 367, 760, 756, 406, 481, -1};  // em28
constexpr int32_t k401Plain[] = {488, 367, 406, 481, -1};            // area401
constexpr int32_t k401Set1[] = {488, 367, 406, 481, 822, 823, -1};

constexpr uint8_t kLastSet = 3;

bool main_character() { return game_player().kind == 0; }

}  // namespace

WaterSurface* ascr_400_waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kWaterBoxes, kWaterCount, kTextured);
}

uint32_t ascr_400_water_list() { return emu::to_addr(ascr_400_waters()); }

void ascr_400_water_groups() {
  WaterSurface* waters = ascr_400_waters();
  const Vec4& at = game_player().position;
  const uint8_t side = at.x < kSideX ? 0 : 1;
  ascr_stage_group_show(kNearGroup, side == 1);
  if (waters) waters[0].kind = side == 1 ? kTextured : kHidden;
  if (waters) waters[1].kind = at.z >= kNearZ ? kTextured : kHidden;
  ascr_stage_group_show(kFarGroup, !(at.x > kFarX));
  if (side == ascr_400_side) return;
  ascr_stage_group_show(kNearGroup, side == 1);
  ascr_stage_group_show(kFarGroup, side == 0);
  ascr_400_side = side;
}

const int32_t* ascr_400_prefetch0_files() {
  if (!main_character()) return k202Others;
  switch (g_AreaState.emset) {
    case 0:
      return k202Set0;
    case 1:
      return game_record().difficulty >= 2 ? k202Set1Hard : k202Set1Easy;
    case 2:
    case kLastSet:
      return k202Set23;
    default:
      return nullptr;  // no files for a set past the area's
  }
}

const int32_t* ascr_400_prefetch1_files() {
  if (!main_character()) return k401Plain;
  if (g_AreaState.emset > kLastSet) return nullptr;
  return g_AreaState.emset == 1 ? k401Set1 : k401Plain;
}

void ascr_400_prefetch_0() {
  if (const int32_t* files = ascr_400_prefetch0_files()) loader_next_area_read(files);
}

void ascr_400_prefetch_1() {
  if (const int32_t* files = ascr_400_prefetch1_files()) loader_next_area_read(files);
}

// ---- The script, its triggers and the controllers of event T400A.

namespace {

constexpr uint32_t kFlagT400aSeen = 453, kFlagAsked = 3075;
constexpr int32_t kEventFile = 716;
constexpr float kLevel = 720.0f;

constexpr AreaEntryPoint kEntries[] = {
    {5730, 900, 7640, 0}, {6920, 900, 7800, 0}, {9730, 900, 7800, 0}, {8715, 900, 7800, 0}};

// Positions but the first's, and the keys, are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 4, 0, 0, 1, {}, 0, 7495, 890, 7720},    {0, 5, 0x58, 0, 0, 1, {}, 0, 6300, 900, 7700},
    {0, 5, 0x15, 0, 0, 1, {}, 0, 8200, 900, 7850}, {0, 5, 0x14, 0, 0, 1, {}, 0, 9000, 900, 7700},
    {0, 5, 0x5f, 0, 0, 1, {}, 0, 7100, 900, 7900}, {-1},
};

// Condition indices (the regions of the area's condition data) are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x202, 2}, 0, 1, 0},
    {1, {0x401, 0}, 0, 2, 0},
    {1, {0x402, 0}, 0, 3, 0},
    {1, {0x402, 1}, 0, 4, 0},
    {5, {0, 0}, 0, 5, kAccept400T400a},
    {18, {2, uint16_t(kFlagAsked)}, 0, 6, kAccept400Flag453Clear},
    {2, {3, 0}, 0, 6, kAccept400Flag453Set},
    {2, {0, 0}, 0, 7, kAccept400Flag453Clear},
    {2, {4, 0}, 0, 8, 0},
    {2, {7, 0}, 0, 8, 0},
    {2, {4, 0}, 0, 9, 0},
    {2, {7, 0}, 0, 9, 0},
    {2, {4, 0}, 0, 10, 0},
    {2, {7, 0}, 0, 10, 0},
    {2, {4, 0}, 0, 11, 0},
    {2, {7, 0}, 0, 11, 0},
    {2, {5, 0}, 0, 12, 0},
    {2, {6, 0}, 0, 13, 0},
    {7, {250, 0}, 0, 14, 0},
    {7, {uint16_t(-250), 0}, 0, 15, 0},
    {7, {250, 0}, 0, 16, 0},
    {7, {uint16_t(-250), 0}, 0, 17, 0},
    {13, {0, 0}, 0, 18, 0},
    {13, {1, 0}, 0, 19, 0},
    {13, {2, 0}, 0, 20, 0},
    {13, {1, 0}, 0, 21, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {
    {kAscr400Prefetch0, kAscr400Prefetch1, kAscr400Prefetch2}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT400aCamera, "T400A_CAMERA_CONTROL"},
    {kCtlT400aEffect, "T400A_EFFECT_CONTROL"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {7666, 739, 7928}, 94000},
    {0x1206080f, 2, true, {6600, 700, 7000}, 94000},
};

// The scene's effect items: none, an end record only.
constexpr SceneEffectItem kNoItems[1] = {};

// Area 0x402's files for the exit there (ours: the shared sets, without the room's own).
constexpr int32_t k402Files[] = {367, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_400_prefetch_2() { loader_next_area_read(k402Files); }

void ascr_400_main() {
  if (g_AreaState.step != 0) {
    scrfx_select_variant(kSceneVariantNone);
    callback_list_add(&game_record().callbacks, callback_code(ascr_400_water_groups));
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  g_AreaState.water_level = kLevel;
  scrfx_set_stage_data(ascr_console_table(kNoItems), ascr_400_water_list(), 0);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_400_side = kAscr400NoSide;
}

void ascr_400_event_setup() {
  if (!flag(kFlagT400aSeen)) {
    progress().mask_b |= 0x1;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 0x20, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_400_accept_t400a() { return !flag(kFlagT400aSeen) && flag(kFlagAsked); }
int32_t ascr_400_accept_flag453_clear() { return !flag(kFlagT400aSeen); }
int32_t ascr_400_accept_flag453_set() { return flag(kFlagT400aSeen); }

namespace {

constexpr float kFocal = 430.3f;
constexpr AreaCameraCut kCutA = {{7297.37f, 1052.76f, 7528.34f}, 0xfc1, 0xab2, 0, kFocal};
constexpr AreaCameraCut kCutB = {{7321.87f, 1012.00f, 8241.38f}, 0x21, 0xedd, 0, kFocal};
constexpr AreaTimedCut kCuts[] = {{0, &kCutA}, {180, &kCutB}, {90, nullptr}};

// The event's three described effects (ours: sparkles over the lake where the camera looks).
using desc_recipe::Row;
constexpr Row kRows[] = {
    {4, 0, 1, 2, 0x800, 1, 0, 48, 7450, 900, 7800},
    {4, 0, 1, 3, 0x800, 1, 0, 40, 7600, 880, 7950},
    {4, 0, 0, 1, 0x800, 1, 0, 64, 7520, 950, 7880},
};
constexpr auto kDescriptions = desc_recipe::describe_all(kRows);
constexpr AreaDescStep kEffectSteps[] = {{287, 0x7}};

}  // namespace

void T400A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_timed(state, kCuts); }

void T400A_EFFECT_CONTROL(ControllerState* state) {
  ascr_desc_steps(state, kDescriptions.d, kEffectSteps);
}
