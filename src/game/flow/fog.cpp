// The area fog set-up: the screen filter's colour fill, the fog colour word and distance, and
// the fog colour in the loaded stage slots' header packets.
#include "game/flow/fog.h"
#include "class/c_scene2d.h"
#include "game/flow/flow_services.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/fog_view.h"
#include "game/stage/stage_services.h"
#include "game/stage/stage_slot.h"
#include "game/stage/view.h"

void area_fog_setup(uint16_t area) {
  const AreaFogRecord* r = area_fog_record(area);
  float distance = kFogDistanceNone;
  if (r == nullptr || r->on == 0) {
    screfc_colour_fill_off();
    g_FogColour = 0;
  } else {
    screfc_colour_fill_set(0, r->fill_r, r->fill_g, r->fill_b, r->fill_param);
    g_FogColour = uint32_t(r->fog_r) | uint32_t(r->fog_g) << 8 | uint32_t(r->fog_b) << 16;
    distance = r->distance;
  }
  // The view packet sends the distance; the stage headers take the colour from the view.
  if (ViewObject* view = view_object()) {
    view->fog_colour = g_FogColour;
    view->fog_distance = distance;
  }
  const StageSlotTable slots = stage_slots();
  const int32_t loaded = slots.count ? int32_t(*slots.count) : 0;
  for (int32_t i = 0; i < loaded && i < int32_t(kStageSlotCount); ++i) scr_set_fog_colour_both(i);
}
