// Area 0x014: one stage object; the player always starts at the same place, and the shadow pass
// draws only a few parts of each stage model.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFilterPass = 1;
constexpr AreaEntryPoint kStart = {3065, 212, 8030, 2048};
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0xe1, 0, 0, 1, {}, 0, 3250, 320, 7600}, {-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};

}  // namespace

void ascr_014_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  area_place_player(&kStart);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  static const SceneEffectItem kItems[] = {scene_caster_item(6, kFilterPass),
                                           scene_caster_item(10, kFilterPass), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0,
                       ascr_stage_filter_index(ascr_014_stage_filter));
}

int32_t ascr_014_stage_filter(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass != kFilterPass) return -1;
  if (model == 1) return part == 12 ? 1 : 0;
  return part == 1 || part == 3 || part == 22 ? 1 : 0;
}
