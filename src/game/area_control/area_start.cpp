#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "game/area_control/area_control.h"
#include "game/area_control/area_control_internal.h"
#include "game/effect/effect_services.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_rules.h"
#include "game/stage/area_state.h"

namespace {

// The default fog: the image pass's two distance ranges and its three words, the third pass.
constexpr float kFogNear = 160.0f, kFogNearEnd = 220.0f, kFogFar = 1500.0f, kFogFarEnd = 3000.0f;
constexpr uint16_t kBlurWidth = 255, kBlurHeight = 160;
constexpr uint8_t kBlurLayerSet = 0;
constexpr uint8_t kPass3Value = 28;

constexpr uint32_t kStageB = 0xB;
constexpr uint32_t kStateAStageB = 0x1;

void set_grid(AreaState* area) {
  area->grid_exp = collision_grid_exponent(area->area);
  // A shift of 16 or more does not fit the 16-bit size (and 32 or more is undefined).
  area->grid_size = area->grid_exp < 16 ? uint16_t(1u << area->grid_exp) : 0;
}

void set_colours(uint16_t code) {
  if (const uint32_t* colours = area_colour_table_record(area_colour_record(code)))
    effect_set_area_colors(colours);
}

void mark_stage_b(AreaState* area) {
  if (area_stage_nibble(area->area) != kStageB) {
    state_word_a() &= ~kStateAStageB;
    return;
  }
  state_word_a() |= kStateAStageB;
  const uint32_t a = area->area & 0xff;
  g_StageBVisited.words[a >> 5] |= 0x80000000u >> (a & 31);
  banner_setup_area();
}

}  // namespace

void area_fog_reset() {
  // The depth blur's layers are measured from the camera's eye.
  screfc_image_pass_set(&cam_game_camera()->eye, kFogNear, kFogNearEnd, kFogFar, kFogFarEnd,
                        kBlurWidth, kBlurHeight, kBlurLayerSet);
  screfc_pass3_set(kPass3Value);
  screfc_shake_stop();
}

void area_start(AreaState* area) {
  if (!area) return;
  area->step = 0;
  for (uint8_t& b : area->script_bytes) b = 0;
  area->spare = 0;
  area_fog_reset();
  sway_clear();
  area->least_height = 0.0f;
  area->event = 0;
  area_run_script(area->area);
  set_grid(area);
  set_colours(area->area);
  area_group20_request(kGroup20Off);
  area->motion_scale = area_motion_scale_start(area->area);
  mark_stage_b(area);
}
