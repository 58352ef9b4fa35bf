/*
 * Runs one in-area frame and commits area changes. A frame first requests collision group 20 on or
 * off from a game flag, then calls the area's script, and only afterwards works out the motion
 * scale, so a water level written by the script counts in the same frame.
 */
#include "class/c_sway.h"
#include "emu/memory/console_memory.h"
#include "game/trigger/triggers.h"
#include "game/area_control/area_script_tables.h"
#include "game/area_control/area_control.h"
#include "game/area_control/area_control_internal.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_rules.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kStageB = 0xB;
constexpr uint32_t kFlagGroup20On = 130;
constexpr uint32_t kFlagBannerTriggers = 3199;
constexpr int32_t kTriggerTypeBanner = 22;
constexpr uint32_t kBannerNameOffset = 4;  // byte 4 of the trigger record: the name number
// Areas 0xBB0-0xBBF take no banner from their triggers.
constexpr uint16_t kNoBannerMask = 0xFF0, kNoBannerAreas = 0xBB0;

void stage_b_banner(uint16_t code) {
  if (game_flag_test(kFlagBannerTriggers)) {
    const TriggerNode* node = trigger_find(&g_MapTriggers, &game_player(), kTriggerTypeBanner);
    // The mask drops the low four bits: 0xBB7 & 0xFF0 is 0xBB0 and takes no banner, while 0xBC0
    // passes.
    if (node && node->record && (code & kNoBannerMask) != kNoBannerAreas &&
        emu::mem_range_ok(node->record.addr + kBannerNameOffset, 1))
      banner_request(*emu::to_ptr<uint8_t>(node->record.addr + kBannerNameOffset));
  }
  // Outside the flag test, so the banner still gets its frame when no trigger asks for one.
  banner_frame();
}

}  // namespace

void area_group20_request(uint16_t end_mode) {
  CollisionGroupRequest request{};
  request.group = 20;
  request.frames = 1;
  request.end_mode = end_mode;
  collision_group_move(&request);
}

void area_run_script(uint16_t area_code) {
  // Null for index 0 or before the tables are installed; the frame then goes on without a script.
  if (AreaFunction script = area_function(area_script_of(area_code))) script();
}

void area_frame(AreaState* area) {
  if (!area) return;
  area_group20_request(game_flag_test(kFlagGroup20On) ? kGroup20On : kGroup20Off);
  area_run_script(area->area);
  area->motion_scale = area_motion_scale_water(area->area, area->water_level, area->motion_scale);
  if (area_stage_nibble(area->area) == kStageB) stage_b_banner(area->area);
  sway_update();
}

void area_commit_change(AreaState* area) {
  if (!area) return;
  // Must be saved before next_area overwrites it.
  area->prev_area = area->area;
  area->area = area->next_area;
  area->door = area->next_door;
  screfc_colour_fill_off();
  bgm_select_for_area();
}
