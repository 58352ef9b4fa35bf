// Area 0xE00: a bare room of stage E that carries the mission screen. The player is placed, the
// ambient loop runs while a mission is on and the mission screen is asked for at once; mission 8
// adds its placed effect and three described ones.
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stageE.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kAmbient = 0x1006080f;
constexpr int32_t kAmbientParam = 0xe000;
constexpr uint8_t kMissionRunning = 2, kMission = 8;
constexpr int32_t kMissionScreen = 12;

constexpr AreaEntryPoint kEntries[] = {{5600, 5100, 5900, 2048}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};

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
    se_request(kAmbient, kAmbientParam, nullptr, 4, 0, 0, 0);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  if (g_WarpRecord.visit_mode == kMissionRunning)
    se_request(kAmbient, kAmbientParam, nullptr, 0x20, 0, 0, 0);
  game_request_mode(kMissionScreen);
  if (g_WarpRecord.stage == kMission) {
    effect_spawn_list(kPlaced);
    ascr_desc_spawn(kMissionEffects, 1);
    effect_set_preroll_steps(kPreroll);
  }
}
