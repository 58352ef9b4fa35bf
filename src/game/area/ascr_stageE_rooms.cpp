// What the two mission rooms 0xE00 and 0xE01 share: the same entry, no objects, no triggers,
// the ambient loop while a mission runs and the mission screen asked for at once.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stageE.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/special/special_area.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kAmbient = 0x1006080f;
constexpr int32_t kMissionScreen = 12;

constexpr AreaEntryPoint kEntries[] = {{5600, 5100, 5900, 2048}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};

}  // namespace

void ascr_mission_room_start(int32_t ambient_param) {
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  if (g_WarpRecord.visit_mode == kVisitStage)
    se_request(kAmbient, ambient_param, nullptr, 0x20, 0, 0, 0);
  game_request_mode(kMissionScreen);
}

void ascr_mission_room_keep(int32_t ambient_param) {
  se_request(kAmbient, ambient_param, nullptr, 4, 0, 0, 0);
}
