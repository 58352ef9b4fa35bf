// Area 0x400: only the parts of the room near the player are drawn. Its frame callback switches
// two part groups of the stage models and the drawing of the two water surfaces by where the
// player stands; its exits prefetch the next area's files by character and enemy set.
#include "game/area/ascr_400.h"

#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/area/ascr_controllers.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

uint8_t ascr_400_side = kAscr400NoSide;

namespace {

constexpr float kSideX = 7200.0f, kFarX = 7900.0f, kNearZ = 7750.0f;
constexpr uint32_t kNearGroup = 1, kFarGroup = 2;
// Type 1 draws nothing of a surface, type 4 its textured layer.
constexpr uint32_t kHidden = 1, kTextured = 4;
constexpr uint32_t kWaterCount = 2;

struct WaterBox {
  float min[3], max[3];
};
constexpr WaterBox kWaterBoxes[kWaterCount] = {{{7500, 800, 2400}, {7900, 800, 7900}},
                                               {{4800, 720, 7900}, {11000, 720, 8400}}};

// The next area's files, ended by -1.
constexpr int32_t k202Others[] = {
    598, 367, 365, 931, 641, 756, 406,
    481, -1};  // area202, npc02, em05, em20, em03, em11, ivuset, areaset
constexpr int32_t k202Set0[] = {598, 367, 406, 481, -1};
constexpr int32_t k202Set1Easy[] = {598, 367, 365, 406, 481, 822, 823, -1};  // + sb02, wp2000
constexpr int32_t k202Set1Hard[] = {598, 367, 365, 931, 406, 481, 822, 823, -1};
constexpr int32_t k202Set23[] = {598, 367, 760, 756, 406, 481, -1};  // em28
constexpr int32_t k401Plain[] = {488, 367, 406, 481, -1};           // area401
constexpr int32_t k401Set1[] = {488, 367, 406, 481, 822, 823, -1};

constexpr uint8_t kLastSet = 3;

bool main_character() { return game_player().kind == 0; }

}  // namespace

WaterSurface* ascr_400_waters() {
  static WaterSurface* list = nullptr;
  static uint32_t generation = ~0u;
  if (!list || generation != emu::console_static_generation()) {
    list = static_cast<WaterSurface*>(
        emu::console_static_bytes(sizeof(WaterSurface) * (kWaterCount + 1), 16));
    generation = emu::console_static_generation();
    if (!list) return nullptr;
    std::memset(list, 0, sizeof(WaterSurface) * (kWaterCount + 1));
    for (uint32_t i = 0; i < kWaterCount; ++i) {
      list[i].kind = kTextured;
      std::memcpy(list[i].min, kWaterBoxes[i].min, sizeof list[i].min);
      std::memcpy(list[i].max, kWaterBoxes[i].max, sizeof list[i].max);
    }
  }
  return list;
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
