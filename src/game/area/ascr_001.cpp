// Area 0x001: its stage draws only part 1 of the first model in the shadow pass; the trigger
// hook loads the area's optional resource unless both its flags are set.
#include <cstdint>

#include "class/c_task.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFilterPass = 0;
constexpr uint8_t kLoadMaskBits = 0x3f;
constexpr uint32_t kFlagResourceA = 508, kFlagResourceB = 509;
constexpr int32_t kResourceKind = 3, kResourceIndex = 1;
// "Event\event001.lev"; the hook names no request routine of its own for it.
constexpr int32_t kEventFile = 1079;

constexpr AreaEntryPoint kEntries[] = {{51, 200, 1647, 1024}, {51, 200, 1647, 1024}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x1a, 0, 0, 1, {}, 0, 3700, 1400, 700},
    {0, 5, 0x1a, 0, 0, 1, {}, 0, 789, 430, 1623},
    {0, 5, 0x14, 0, 1, 1, {}, 1669, 2150, 1177, 850},
    {0, 5, 0x16, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 0, 50, 200, 1550},
    {0, 5, 0x18, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 0, 200, 200, 1550},
    {0, 5, 0xe7, 0, 0, 1, {2557, 3074, 65535, 22, 0, 0}, 0, 2280, 200, 1240},
    {-1},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x002, 0}, 0, 2, 0},
    {4, {2558, 3073}, 0, 1, 0},
    {-1},
};

}  // namespace

void ascr_001_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  static const SceneEffectItem kItems[] = {scene_caster_item(4, kFilterPass),
                                           scene_caster_item(8, kFilterPass), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0,
                       ascr_stage_filter_index(ascr_001_stage_filter));
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
}

void ascr_001_triggers() {
  progress().mask_a |= kLoadMaskBits;
  if (!(game_flag_test(kFlagResourceA) && game_flag_test(kFlagResourceB))) {
    res_request_by_kind(kResourceKind, kResourceIndex, nullptr);
    while (loader_busy()) task_sleep(1);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_001_stage_filter(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass != kFilterPass) return -1;
  return model == 0 && part == 1 ? 2 : 0;
}
