// The water queries: which surface covers a point, and its level.
#include "game/stage/water.h"

namespace {
WaterSurface* g_list = nullptr;
}

void water_surface_list_set(WaterSurface* list) { g_list = list; }
WaterSurface* water_surface_list() { return g_list; }

float water_level_at(const Vec4& point) {
  for (WaterSurface* s = g_list; s && s->kind != 0; ++s)
    if (point.x >= s->min[0] && point.x <= s->max[0] && point.z >= s->min[2] &&
        point.z <= s->max[2])
      return s->min[1];
  return kWaterNoLevel;
}
