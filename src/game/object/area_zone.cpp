/*
 * Tests points and segments against a table of four-cornered zones that lies in console memory.
 * The table's address is the only state; it must be set before the edits and lookups have an
 * effect, and the edits write straight into the table. Entry 0 supplies the base material and is
 * skipped by both searches, which take the first match from entry 1 on. Materials from
 * kAreaZoneFirstSpecial up are flags for the segment search, not surfaces.
 */
#include "game/object/area_zone.h"

#include <algorithm>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/object/object_services.h"

namespace {

constexpr const char* kModule = "area_zone";

uint32_t g_table = 0;  // console address of the current zone table

AreaZone* zone_at(int32_t i) {
  // Having no table is a normal state and passes without a report, unlike a bad index.
  if (g_table == 0) return nullptr;
  if (i < 0 || i >= kAreaZoneCount) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  return emu::to_ptr<AreaZone>(g_table) + i;
}

bool is_special(const AreaZone& z) { return z.material >= kAreaZoneFirstSpecial; }

bool in_heights(const AreaZone& z, float y) {
  // The two heights may be stored in either order. Equal ones would leave no thickness, so the
  // zone then reaches kAreaZoneFlatBand upwards.
  float lo = std::min(z.height[0], z.height[1]);
  float hi = std::max(z.height[0], z.height[1]);
  if (lo == hi) hi = lo + kAreaZoneFlatBand;
  return y >= lo && y <= hi;
}

// The quad test in x/z alone.
bool in_quad(const AreaZone& z, float x, float zz) {
  for (int k = 0; k < 4; ++k) {
    const float* c0 = z.corner[k];
    const float* c1 = z.corner[(k + 1) & 3];
    // Negative means outside this edge; 0, on the edge, counts as inside. The corners must be
    // convex and run as (0,0), (1,0), (1,1), (0,1) in x/z: the point (0.5, 0.5) then gives 0.5 for
    // each edge, while the reverse order would reject it.
    float cross = (zz - c0[1]) * (c1[0] - c0[0]) - (x - c0[0]) * (c1[1] - c0[1]);
    if (cross < 0.0f) return false;
  }
  return true;
}

// Sign of the 2D cross product of (q - p) and (r - p) in x/z.
int area_zone_side(float px, float pz, float qx, float qz, float rx, float rz) {
  float cross = (qx - px) * (rz - pz) - (qz - pz) * (rx - px);
  return (cross > 0.0f) - (cross < 0.0f);
}

// Segments p0-p1 and q0-q1 (x, z pairs) meet: their bounding rectangles overlap and neither has
// both of the other's ends strictly on one side of its line.
bool area_zone_edges_overlap(const float* p0, const float* p1, const float* q0, const float* q1) {
  // Needed for segments on one line: all four signs below are 0 for them, so only the rectangles
  // tell separate ones apart.
  for (int axis = 0; axis < 2; ++axis) {
    if (std::max(p0[axis], p1[axis]) < std::min(q0[axis], q1[axis])) return false;
    if (std::max(q0[axis], q1[axis]) < std::min(p0[axis], p1[axis])) return false;
  }
  int a = area_zone_side(p0[0], p0[1], p1[0], p1[1], q0[0], q0[1]);
  int b = area_zone_side(p0[0], p0[1], p1[0], p1[1], q1[0], q1[1]);
  // Positive only when both ends lie strictly on the same side; an end touching the line gives 0
  // and still counts.
  if (a * b > 0) return false;
  int c = area_zone_side(q0[0], q0[1], q1[0], q1[1], p0[0], p0[1]);
  int d = area_zone_side(q0[0], q0[1], q1[0], q1[1], p1[0], p1[1]);
  return c * d <= 0;
}

}  // namespace

void area_zone_table_set(uint32_t table) {
  // The table is used in place: it must be there whole and its floats aligned.
  if (table != 0 && ((table & 3) != 0 || !emu::mem_range_ok(table, kAreaZoneTableBytes))) {
    DbgReportOnce(kModule, __LINE__);
    // A bad address becomes no table, so the lookups give their defaults instead of reading it.
    table = 0;
  }
  g_table = table;
}

uint32_t area_zone_table() { return g_table; }

void area_zone_table_clear() { g_table = 0; }

void area_zone_enable(int32_t zone, uint8_t value) {
  if (AreaZone* z = zone_at(zone)) z->enabled = value;
}

void area_zone_adjust(int32_t zone, int32_t command, float value) {
  AreaZone* z = zone_at(zone);
  if (!z) return;
  switch (command) {
    case kZoneAdjustX:
    case kZoneAdjustZ: {
      int axis = command == kZoneAdjustX ? 0 : 1;
      for (auto& c : z->corner) c[axis] += value;
      break;
    }
    case kZoneAdjustHeights:
      z->height[0] += value;
      z->height[1] += value;
      break;
    case kZoneAdjustSetHeight:
      // Moves the zone to the new height and keeps its thickness: heights 10 and 14 with value 3
      // become 3 and 7. The second height must go first, as it needs the old first one.
      z->height[1] = z->height[1] - z->height[0] + value;
      z->height[0] = value;
      break;
    default:
      DbgReportOnce(kModule, __LINE__);
      break;
  }
}

int32_t area_zone_contains(const Vec4& point, const AreaZone& zone) {
  return in_heights(zone, point.y) && in_quad(zone, point.x, point.z) ? 1 : 0;
}

// Works in x/z alone and ignores heights. If no edge is met, the segment can still lie wholly
// inside, which the last test catches.
int32_t area_zone_segment_crosses(const AreaZone& zone, const Vec4& a, const Vec4& b) {
  const float pa[2] = {a.x, a.z};
  const float pb[2] = {b.x, b.z};
  for (int k = 0; k < 4; ++k) {
    if (area_zone_edges_overlap(pa, pb, zone.corner[k], zone.corner[(k + 1) & 3])) return 1;
  }
  return in_quad(zone, a.x, a.z) && in_quad(zone, b.x, b.z) ? 1 : 0;
}

uint32_t area_zone_material_at(const Vec4& point) {
  if (g_table == 0) return kAreaSurfaceDefault;
  const AreaZone* zones = emu::to_ptr<AreaZone>(g_table);
  // Entry 0 is used without looking at its enabled flag or its shape.
  uint8_t material = zones[0].material;
  for (int32_t i = 1; i < kAreaZoneCount; ++i) {
    const AreaZone& z = zones[i];
    if (!z.enabled || !area_zone_contains(point, z)) continue;
    // A special zone ends the search too, but leaves the base material in place, so it hides any
    // later zone at that point.
    if (!is_special(z)) material = z.material;
    break;
  }
  // The material goes into bits 16-23 above the default surface value.
  return (uint32_t(material) << 16) | kAreaSurfaceDefault;
}

int32_t area_zone_flagged_at(const Vec4& a, const Vec4& b) {
  if (g_table == 0) return -1;
  const AreaZone* zones = emu::to_ptr<AreaZone>(g_table);
  for (int32_t i = 1; i < kAreaZoneCount; ++i) {
    const AreaZone& z = zones[i];
    if (z.enabled && is_special(z) && area_zone_segment_crosses(z, a, b))
      return z.material - kAreaZoneFirstSpecial;
  }
  return -1;
}
