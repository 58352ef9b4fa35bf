// Area 0xE01: the second bare room of stage E that carries the mission screen; its flag is set
// on every arrival, and mission 12 places its hook object.
#include "game/area/ascr_stageE.h"
#include "game/area_control/area_control.h"
#include "game/flow/progress.h"
#include "game/menu/warp_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kArrivedFlag = 274;
constexpr int32_t kAmbientParam = 0xe010;
constexpr int8_t kMission = 12;
// The hook point of mission 12 belongs to the kind-30 object that reads it; not given here.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

}  // namespace

void ascr_e01_main() {
  if (g_AreaState.step != 0) {
    ascr_mission_room_keep(kAmbientParam);
    return;
  }
  game_flag_set(kArrivedFlag);
  ascr_mission_room_start(kAmbientParam);
  if (g_WarpRecord.stage == kMission) area_spawn_kind30(kHookPoint, 1);
}
