// The area's light set: cleared and loaded when its chunk (type 26) is registered.
#include "game/stage/light.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_services.h"

void light_manager_clear() {
  LightManager& m = g_LightManager;
  m.current_set = 0;
  m.ambients = m.zones = m.points = m.spare_array = m.flickers = 0;
  m.ambient_count = m.zone_count = m.point_count = m.flicker_count = 0;
  m.spare_count = m.dynamic_count = m.attached_count = m.stage_light_count = 0;
  light_slots_clear();
}

void light_set_load(uint32_t data, uint32_t size) {
  LightManager& m = g_LightManager;
  // A set that does not fit its chunk lights nothing: the arrays would run past the data.
  const uint32_t set = light_set_check(data, size) ? data : 0;
  m.first_set = m.current_set = set;
  m.set_list = 0;
  m.set_count = kLightNoList;
  m.bad_sets = 0;
  for (uint32_t& e : m.set_table) e = 0;
  m.set_index = 0;
  light_set_parse(set);
}
