// Area 0xE00: a bare room of stage E that carries the mission screen; mission 8 adds its placed
// effect and three described ones.
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stageE.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/menu/warp_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr int32_t kAmbientParam = 0xe000;
constexpr int8_t kMission = 8;

constexpr PlacedEffectRecord kPlaced[] = {{0x070b0001, 5600, 5100, 5600, {}}, {0xff}};
// Mission 8's glows about the placed effect (ours).
constexpr EffectDescription kMissionEffects[] = {
    desc_recipe::describe({4, 0, 0, 1, 0x800, 1, 0, 64, 5450, 5150, 5600}),
    desc_recipe::describe({4, 0, 0, 1, 0x800, 1, 0, 64, 5750, 5150, 5600}),
    desc_recipe::describe({4, 0, 1, 1, 0x800, 1, 0, 48, 5600, 5250, 5600})};
constexpr uint16_t kPreroll = 300;

}  // namespace

void ascr_e00_main() {
  if (g_AreaState.step != 0) {
    ascr_mission_room_keep(kAmbientParam);
    return;
  }
  ascr_mission_room_start(kAmbientParam);
  if (g_WarpRecord.stage == kMission) {
    effect_spawn_list(kPlaced);
    ascr_desc_spawn(kMissionEffects, 1);
    effect_set_preroll_steps(kPreroll);
  }
}
