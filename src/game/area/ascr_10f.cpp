// Area 0x10F: an event room without controllers or map triggers of its own.
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage1.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {
// Places the player once at step 0 and, from the trigger set-up, requests the data and the file of
// the room's event; the controller and trigger lists hold nothing but their end entries.
constexpr AreaEntryPoint kEntries[] = {{410, 99, 730, 1024}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr ControllerDescriptor kControllerList[] = {{}};
constexpr TriggerRecord kTriggers[] = {{-1}};
constexpr uint32_t kFlagEventSeen = 438;
AreaFileList g_event_file({"Event\\event10f.lev"});
}  // namespace

void ascr_10f_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
}

void ascr_10f_triggers() {
  ProgressRecord& p = progress();
  // Once flag 438 is set, this request and its mask bit are left out; the requests below are made
  // every time.
  if (!game_flag_test(kFlagEventSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 19, nullptr);
  }
  p.mask_b |= 0x1;
  res_request_by_kind(3, 26, nullptr);
  res_request_file(g_event_file.ids()[0]);
  ascr_register_triggers(kTriggers);
}
