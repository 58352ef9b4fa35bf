/*
 * Finds where an enemy should go next to reach its target, using the area's navigation block.
 * Registration checks the block once and keeps its address in g_block, and the routing relies on
 * that check for its indices. A routing call first tries the straight way; failing that, it finds
 * the zones of both ends, searches the graph for the zone to enter next and picks one way-point.
 * The path is worked out afresh from the current positions on each call.
 */
#include "game/enemy/core/zone_route.h"

#include <cmath>
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"

namespace {

constexpr const char* kModule = "zone route";
constexpr float kDirectHeight = 100.0f;
constexpr int32_t kSegmentClear = -1;

// The checked block of this area, and its size.
uint32_t g_block = 0;

const uint8_t* bytes() { return emu::to_ptr<const uint8_t>(g_block); }

// The byte is signed: 200 reads as -56 and so fails the range checks.
int32_t zone_count_of(const uint8_t* b) { return int8_t(b[kNavZoneCountAt]); }
int32_t zone_count() { return g_block ? zone_count_of(bytes()) : 0; }

uint8_t point_count_of(const uint8_t* b, uint32_t z) {
  return b[kNavZoneBytes * z + kNavPointCountAt];
}

const uint8_t* graph_of(const uint8_t* b, uint32_t z) {
  return b + kNavGraphAt + kNavGraphBytes * z;
}

// Way-points and boxes are float quadruples on 16-byte boundaries of an aligned block.
const Vec4* point_at(uint32_t z, uint32_t i) {
  return emu::to_ptr<const Vec4>(g_block + kNavZoneBytes * z + kNavPointBytes * i);
}
const Vec4* box_at(uint32_t z, uint32_t corner) {
  return emu::to_ptr<const Vec4>(g_block + kNavBoxesAt + kNavBoxBytes * z + 16 * corner);
}

float distance_sq(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The two corners may come in either order on each axis.
bool between(float v, float a, float b) { return (v >= a && v <= b) || (v >= b && v <= a); }

bool zone_fits(const uint8_t* b, uint32_t z, int32_t zones) {
  const uint8_t points = point_count_of(b, z);
  if (points > kNavPointsMax) return false;
  const uint8_t* g = graph_of(b, z);
  if (g[0] > kNavNeighboursMax) return false;
  for (uint32_t k = 0; k < g[0]; ++k) {
    const uint8_t next = g[4 + k];
    // Tested before the next line uses it to look up the neighbour's point count.
    if (next >= zones) return false;
    if (g[8 + 2 * k] >= points || g[9 + 2 * k] >= point_count_of(b, next)) return false;
  }
  return true;
}

}  // namespace

bool zone_nav_check(const uint8_t* b, uint32_t size) {
  if (b == nullptr || size <= kNavZoneCountAt) return false;
  const int32_t zones = zone_count_of(b);
  if (zones < 1 || zones > kNavZonesMax) return true;  // routing never reads further
  if (size < kNavGraphAt + kNavGraphBytes * uint32_t(zones)) return false;
  for (int32_t z = 0; z < zones; ++z)
    if (!zone_fits(b, uint32_t(z), zones)) return false;
  return true;
}

bool zone_nav_register_now(uint32_t data, uint32_t size) {
  // Cleared first, so a refused block leaves the area with none, not with the previous one.
  g_block = 0;
  const bool aligned = data % 16 == 0;
  if (data == 0 || !aligned || !zone_nav_check(emu::to_ptr<const uint8_t>(data), size)) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  g_block = data;
  return true;
}

void zone_nav_clear_now() { g_block = 0; }
uint32_t zone_nav_block() { return g_block; }

uint8_t zone_of_point(const Vec4& p) {
  const int32_t zones = zone_count();
  if (zones < 1 || zones > kNavZonesMax) return kNoZone;
  for (int32_t z = 0; z < zones; ++z) {
    const Vec4 &a = *box_at(uint32_t(z), 0), &b = *box_at(uint32_t(z), 2);
    // Where boxes overlap, the zone with the lower index wins.
    if (between(p.x, a.x, b.x) && between(p.y, a.y, b.y) && between(p.z, a.z, b.z))
      return uint8_t(z);
  }
  // A point outside every box goes to the zone with the nearest centre; a tie keeps the lower
  // index.
  uint8_t best = 0;
  float best_d = distance_sq(p, *box_at(0, 1));
  for (int32_t z = 1; z < zones; ++z) {
    const float d = distance_sq(p, *box_at(uint32_t(z), 1));
    if (d < best_d) {
      best_d = d;
      best = uint8_t(z);
    }
  }
  return best;
}

uint8_t zone_nearest_point(uint8_t zone, const GameObject* object) {
  if (object == nullptr || zone >= zone_count()) return kNoZone;
  const uint8_t n = point_count_of(bytes(), zone);
  uint8_t best = kNoZone;
  float best_d = 0.0f;
  for (uint8_t i = 0; i < n; ++i) {
    const float d = distance_sq(object->position, *point_at(zone, i));
    // kNoZone means nothing is chosen yet, as no index below 64 can equal it; a zone without
    // points returns it.
    if (best == kNoZone || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Depth-first search for the chain with the fewest zone changes. It returns the index of a
// neighbour entry in a's graph record, not a zone, or kNoZone when b cannot be reached. On success
// depth grows by the changes needed: started at 0, a route with one zone between a and b leaves 2.
uint8_t zone_route_search(EnemyObject* e, uint8_t a, uint8_t b, uint32_t* depth) {
  e->route_visited |= 1u << a;
  const uint32_t mask = e->route_visited;
  const uint32_t level = ++*depth;
  const uint8_t* g = graph_of(bytes(), a);
  for (uint8_t k = 0; k < g[0]; ++k)
    if (g[4 + k] == b) return k;
  uint8_t best = kNoZone;
  uint32_t best_depth = 0;
  for (uint8_t k = 0; k < g[0]; ++k) {
    const uint8_t next = g[4 + k];
    // Zones already on the path are barred, which stops cycles and bounds the recursion; zone
    // indices stay below 31, so the shift fits the word.
    if (mask >> next & 1) continue;
    // Put back for each branch: marks left by a sibling would hide a shorter way through the same
    // zones.
    e->route_visited = mask;
    uint32_t d = level;
    if (zone_route_search(e, next, b, &d) == kNoZone) continue;
    if (best == kNoZone || d < best_depth) {
      best = k;
      best_depth = d;
    }
  }
  *depth = best == kNoZone ? level - 1 : best_depth;
  return best;
}

const Vec4* zone_route_next(EnemyObject* e, GameObject* target) {
  if (target == nullptr) return nullptr;
  const Vec4* straight = &target->position;
  const int32_t zones = zone_count();
  if (zones < 1 || zones > kNavZonesMax) return straight;
  // Height is compared first, so a target more than 100 above or below is routed even when the
  // segment is clear.
  if (std::fabs(target->position.y - e->position.y) <= kDirectHeight &&
      collision_segment_test_raised(collision_world_get(), e->position, target->position) ==
          kSegmentClear) {
    e->route_active = 0;
    return straight;
  }
  const uint8_t z1 = zone_of_point(e->position), z2 = zone_of_point(target->position);
  if (z1 == kNoZone || z2 == kNoZone) return straight;
  const uint8_t p1 = zone_nearest_point(z1, e), p2 = zone_nearest_point(z2, target);
  if (p1 == kNoZone || p2 == kNoZone) return straight;
  e->route_active = 1;
  e->route_visited = 0;
  // Toward the goal index within the zone, one way-point a call.
  auto step_toward = [p1](uint8_t goal) {
    // Way-points are walked in index order: from 5 toward 2 gives 4, and at the goal p1 itself.
    return uint8_t(p1 > goal ? p1 - 1 : p1 < goal ? p1 + 1 : p1);
  };
  if (z1 == z2) {
    e->route_point = step_toward(p2);
    e->route_zone = z1;
    return point_at(e->route_zone, e->route_point);
  }
  e->route_visited = 1u << z1;
  uint32_t depth = 0;
  const uint8_t k = zone_route_search(e, z1, z2, &depth);
  if (k == kNoZone) return straight;
  const uint8_t* g = graph_of(bytes(), z1);
  const uint8_t exit = g[8 + 2 * k];
  // At the exit the aim passes to the neighbour's entry way-point; before that, the enemy steps
  // toward the exit within its own zone.
  if (p1 == exit) {
    e->route_zone = g[4 + k];
    e->route_point = g[9 + 2 * k];
  } else {
    e->route_point = step_toward(exit);
    e->route_zone = z1;
  }
  return point_at(e->route_zone, e->route_point);
}
