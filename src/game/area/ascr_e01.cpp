// Area 0xE01: the second bare room of stage E that carries the mission screen; its flag is set
// on every arrival, and mission 12 places its hook object.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stageE.h"
#include "game/flow/progress.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kArrivedFlag = 274;
constexpr uint32_t kAmbient = 0x1006080f;
constexpr int32_t kAmbientParam = 0xe010;
constexpr uint8_t kMissionRunning = 2, kMission = 12;
constexpr int32_t kMissionScreen = 12;

constexpr AreaEntryPoint kEntries[] = {{5600, 5100, 5900, 2048}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};
// The hook point of mission 12 belongs to the kind-30 object that reads it; not given here.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

}  // namespace

void ascr_e01_main() {
  if (g_AreaState.step != 0) {
    se_request(kAmbient, kAmbientParam, nullptr, 4, 0, 0, 0);
    return;
  }
  game_flag_set(kArrivedFlag);
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  if (g_WarpRecord.visit_mode == kMissionRunning)
    se_request(kAmbient, kAmbientParam, nullptr, 0x20, 0, 0, 0);
  game_request_mode(kMissionScreen);
  if (g_WarpRecord.stage == kMission) area_spawn_kind30(kHookPoint, 1);
}
