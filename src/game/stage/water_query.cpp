// The water queries of game code: which surface covers a point, its level, and the impulses
// that objects and scripts drop into a grid.
#include <algorithm>
#include <cmath>

#include "diag/dbg_output.h"
#include "game/stage/area_state.h"
#include "game/stage/water_internal.h"

namespace {

WaterSurface* g_list = nullptr;
uint32_t g_special_pos = 0;   // console address of a Vec4 whose x and z are set
uint32_t g_special_byte = 0;  // console address of a byte

bool record_fits(const WaterSurface* s) {
  return emu::mem_range_ok(emu::to_addr(s), sizeof(WaterSurface));
}

bool special_area(uint16_t area) { return area == 0x309 || area == 0x039; }

// The impulse's area factor; 0 where nothing is added.
float impulse_factor(uint16_t area) {
  switch (area) {
    case 0x00f:
      return 5.0f;
    case 0x014:
      return 2.0f;
    case 0x030:
    case 0x300:
    case 0x30a:
    case 0x708:
    case 0x718:
      return 1.5f;
    case 0x702:
    case 0x70b:
    case 0x712:
      return 1.2f;
    case 0x70c:
      return 1.8f;
    default:
      return 1.0f;
  }
}

// The first surface of the list containing the point, else null with *end the end record
// (null when the list breaks off in a record that does not fit in its memory).
WaterSurface* surface_at(const Vec4& p, WaterSurface** end) {
  *end = nullptr;
  for (WaterSurface* s = g_list; s; ++s) {
    if (!record_fits(s)) {
      DbgReportOnce(water::kModule, water::kLineBadRecord);
      return nullptr;
    }
    if (s->kind == 0) {
      *end = s;
      return nullptr;
    }
    if (water::contains(*s, p)) return s;
  }
  return nullptr;
}

// The element of the cell under the point in a ready grid.
uint32_t cell_element(const WaterGrid& g, const Vec4& p) {
  const int32_t column = int32_t((p.x - g.min[0]) / g.size[0] * float(g.columns - 1));
  const int32_t row = int32_t((p.z - g.min[2]) / g.size[2] * float(g.rows - 1)) + 1;
  return uint32_t(row) * g.stride + uint32_t(column) + water::kColumnPad;
}

}  // namespace

namespace water {

WaterSurface* first(WaterSurface* list) {
  if (!list) return nullptr;
  if (!record_fits(list)) {
    DbgReportOnce(kModule, kLineBadRecord);
    return nullptr;
  }
  return list->kind ? list : nullptr;
}

WaterSurface* next(WaterSurface* s) { return first(s + 1); }

}  // namespace water

void water_surface_list_set(WaterSurface* list) { g_list = list; }
WaterSurface* water_surface_list() { return g_list; }

float water_level_at(const Vec4& point) {
  for (WaterSurface* s = water::first(g_list); s; s = water::next(s))
    if (water::contains(*s, point)) return water_grid_ready(s) ? s->grid.min[1] : s->min[1];
  return kWaterNoLevel;
}

WaterSurface* water_add_impulse(const Vec4& point, float strength) {
  if (!g_list) return nullptr;
  WaterSurface* end = nullptr;
  WaterSurface* s = surface_at(point, &end);
  if (!s) return end;
  const uint16_t area = area_current_code();
  if (special_area(area) || !water_grid_ready(s)) return s;
  const WaterGrid& g = s->grid;
  const uint32_t p = water::current_buffer() ^ 1;
  water::grid_f(g.velocity[p])[cell_element(g, point)] += strength * impulse_factor(area);
  return s;
}

void water_add_impulse_radius(const Vec4& point, float radius, float value) {
  if (!(radius >= 0.0f)) return;  // a negative or undefined reach touches no cell
  for (WaterSurface* s = water::first(g_list); s; s = water::next(s)) {
    const WaterGrid& g = s->grid;
    if (!water_grid_ready(s) || !g.timer || !water::contains(*s, point)) continue;
    const float step_x = g.size[0] / float(g.columns - 1);
    const float step_z = g.size[2] / float(g.rows - 1);
    auto cell_range = [](float lo, float hi, float origin, float step, uint32_t count) {
      const float a = std::floor((lo - origin) / step), b = std::ceil((hi - origin) / step);
      const float top = float(count - 1);
      return std::pair<uint32_t, uint32_t>(uint32_t(std::clamp(a, 0.0f, top)),
                                           uint32_t(std::clamp(b, 0.0f, top)));
    };
    const auto [c0, c1] =
        cell_range(point.x - radius, point.x + radius, g.min[0], step_x, g.columns);
    const auto [r0, r1] = cell_range(point.z - radius, point.z + radius, g.min[2], step_z, g.rows);
    int32_t* timer = emu::to_ptr<int32_t>(g.timer);
    for (uint32_t r = r0; r <= r1; ++r)
      for (uint32_t c = c0; c <= c1; ++c) {
        const float dx = g.min[0] + float(c) * step_x - point.x;
        const float dz = g.min[2] + float(r) * step_z - point.z;
        if (dx * dx + dz * dz <= radius * radius) timer[r * g.columns + c] += int32_t(value);
      }
  }
}

void water_add_ripple_special(const Vec4& point, float strength) {
  if (!special_area(area_current_code())) return;
  WaterSurface* end = nullptr;
  WaterSurface* s = surface_at(point, &end);
  if (!water_grid_ready(s)) return;
  const uint32_t p = water::current_buffer() ^ 1;
  const uint32_t e = cell_element(s->grid, point);
  water::grid_f(s->grid.velocity[p])[e] += 8.0f * strength;
  water::grid_f(s->grid.height[p])[e] += strength;
}

void water_special_records_set(uint32_t position, uint32_t byte) {
  g_special_pos = position;
  g_special_byte = byte;
}

void water_special_set_pos(const Vec4& point) {
  if (!special_area(area_current_code()) || !g_special_pos) return;
  Vec4* v = emu::to_ptr<Vec4>(g_special_pos);
  v->x = point.x;
  v->z = point.z;
}

void water_special_set_byte(uint8_t value) {
  if (!special_area(area_current_code()) || !g_special_byte) return;
  *emu::to_ptr<uint8_t>(g_special_byte) = value;
}
