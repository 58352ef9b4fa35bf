// The floor searches: the probe floor, the ground height, the moving-group floor and the
// vertical hit test. Each walks the floor list of one cell, then the group lists.
#include <algorithm>

#include "game/object/collision_probe.h"
#include "game/object/collision_probe_lists.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"

namespace {

using namespace collision_probe;

// The area whose group floors are candidates wherever the query is.
constexpr uint16_t kAreaGroupsEverywhere = 0xA02;

struct FloorBest {
  float y = 0.0f;
  CollisionPolygon* entry = nullptr;
};

// A floor entry the vertical segment top-bottom at (x, z) may stand on: not wholly above the
// top or below the bottom, and x, z within its x/z rectangle (edges included).
bool floor_candidate(const CollisionPolygon& e, const Vec4& top, const Vec4& bottom) {
  const Vec4* v = poly_vertices(e);
  if (std::min({v[0].y, v[1].y, v[2].y}) > top.y) return false;
  if (bottom.y > std::max({v[0].y, v[1].y, v[2].y})) return false;
  return geom_tri_bounds_xz(v, top.x, top.z);
}

// The crossing height of the segment with the entry, raised to 0.0 below it; false when the
// segment does not cross the entry.
bool floor_crossing(const CollisionPolygon& e, const Vec4& top, const Vec4& bottom, float* y) {
  Vec4 at;
  if (!geom_segment_triangle(at, poly_vertices(e), poly_normal(e), bottom, top)) return false;
  *y = std::max(at.y, 0.0f);
  return true;
}

// The cell list's floor the segment stands on: the highest crossing, a later entry winning a
// tie (so a crossing at 0.0 always counts).
bool search_cell_floors(CollisionWorld* world, int32_t cell, const Vec4& top, const Vec4& bottom,
                        FloorBest* best) {
  bool found = false;
  for (CollisionPolygon& e : floors_of(world, cell)) {
    float y;
    if (!floor_candidate(e, top, bottom) || !floor_crossing(e, top, bottom, &y)) continue;
    if (y >= best->y) {
      best->y = y;
      best->entry = &e;
      found = true;
    }
  }
  return found;
}

Vec4 floor_plane(const CollisionPolygon& e) { return poly_plane(e); }

// The highest group floor strictly above best_y, whose cell mask meets cells (any in the area
// whose groups are candidates everywhere).
CollisionPolygon* search_group_floors(CollisionWorld* world, uint64_t cells, const Vec4& top,
                                      const Vec4& bottom, float* best_y) {
  const bool everywhere = g_AreaState.area == kAreaGroupsEverywhere;
  CollisionPolygon* best = nullptr;
  float y_best = 0.0f;
  for (int32_t g = 0; g < kGroups; ++g) {
    for (CollisionPolygon& e : group_of(world, g)) {
      const uint32_t flags = poly_flags(e);
      if (flags & kPolySwitchedOff) continue;
      if (!everywhere && (poly_cells(e) & cells) == 0) continue;
      if (!(flags & kCollisionMaskFloors)) continue;
      float y;
      if (!floor_candidate(e, top, bottom) || !floor_crossing(e, top, bottom, &y)) continue;
      if (y > y_best) {
        y_best = y;
        best = &e;
      }
    }
  }
  if (best) *best_y = y_best;
  return best;
}

// A group floor's plane keeps 1.0 in its fourth lane.
Vec4 group_plane(const CollisionPolygon& e) {
  Vec4 p = poly_plane(e);
  p.w = 1.0f;
  return p;
}

void link_owner(CollisionBody* body, CollisionBody* link) {
  if (GameObject* owner = emu::to_ptr<GameObject>(body->owner))
    owner->floor_body = emu::cptr<CollisionBody>(link);
}

int32_t group_floor_in(CollisionBody* body, CollisionWorld* world, uint64_t cells, const Vec4& top,
                       const Vec4& bottom, float* height, Vec4* plane) {
  float y = 0.0f;
  CollisionPolygon* e = search_group_floors(world, cells, top, bottom, &y);
  body->group_floor = emu::to_addr(e);
  link_owner(body, e ? body : nullptr);
  if (!e) return -1;
  *height = y;
  *plane = group_plane(*e);
  return 1;
}

// The static floor, then a higher group floor, under the segment top-bottom in one cell.
// Returns true with the height and plane found.
bool floor_search(CollisionBody* body, CollisionWorld* world, const Vec4& top, const Vec4& bottom,
                  float* height, Vec4* plane) {
  const int32_t cell = cell_of_point(top);
  if (cell < 0) return false;
  FloorBest best;
  const bool found = search_cell_floors(world, cell, top, bottom, &best);
  body->floor = emu::to_addr(best.entry);
  if (world_has_groups(world)) {
    float gy;
    Vec4 gplane;
    if (group_floor_in(body, world, uint64_t(1) << cell, top, bottom, &gy, &gplane) == 1 &&
        gy > best.y) {
      *height = gy;
      *plane = gplane;
      return true;
    }
  }
  if (!found) return false;
  *height = best.y;
  *plane = floor_plane(*best.entry);
  return true;
}

int32_t probe_floor(CollisionBody* body, CollisionWorld* world, float* height, Vec4* plane) {
  body->floor = 0;
  body->group_floor = 0;
  // A body never given a position has nothing to follow.
  if (!world_has_data(world) || collision_off(kCollisionOffFloors) || !body->position) return -1;
  const Vec4& p = *body->position;
  body->start = Vec4{p.x, p.y + body->top, p.z, 1.0f};
  body->end = Vec4{p.x, p.y + body->bottom, p.z, 1.0f};
  return floor_search(body, world, body->start, body->end, height, plane) ? 1 : -1;
}

}  // namespace

namespace collision_probe {
int32_t probe_floor_query(CollisionBody* body, CollisionWorld* world, float* height, Vec4* plane) {
  return probe_floor(body, world, height, plane);
}
}  // namespace collision_probe

int32_t collision_ground_height(CollisionWorld* world, const Vec4& point, float* height,
                                Vec4* plane) {
  return collision_floor_in_reach(world, point, 150.0f, 1000.0f, height, plane);
}

int32_t collision_floor_in_reach(CollisionWorld* world, const Vec4& point, float above,
                                 float below, float* height, Vec4* plane) {
  if (!world_has_data(world) || collision_off(kCollisionOffFloors)) return 1;
  CollisionBody* body = world_probe(world);
  body->floor = 0;
  body->group_floor = 0;
  body->start = Vec4{point.x, point.y + above, point.z, 1.0f};
  body->end = Vec4{point.x, point.y - below, point.z, 1.0f};
  // Callers that want only the height, or only to know there is ground, pass no out for the rest.
  float unused_height;
  Vec4 unused_plane;
  return floor_search(body, world, body->start, body->end, height ? height : &unused_height,
                      plane ? plane : &unused_plane)
             ? 0
             : 1;
}

int32_t collision_group_floor(CollisionBody* body, CollisionWorld* world, const Vec4& top,
                              const Vec4& bottom, float* height, Vec4* plane) {
  if (!world_has_groups(world) || collision_off(kCollisionOffFloors)) {
    body->group_floor = 0;
    link_owner(body, nullptr);
    return -1;
  }
  const int32_t cell = cell_of_point(top);
  const uint64_t cells = cell < 0 ? 0 : uint64_t(1) << cell;
  return group_floor_in(body, world, cells, top, bottom, height, plane);
}

bool collision_probe_vertical_hit(CollisionBody* body, CollisionWorld* world, Vec4* hit) {
  if (!world_has_data(world) || collision_off(kCollisionOffFloors) || !body->position) return false;
  collision_probe_vertical_move(body, body->top, body->bottom, body->position.get());
  const int32_t cell = cell_of_point(body->start);
  if (cell < 0) return false;
  const Vec4& p = *body->position;
  for (CollisionPolygon& e : floors_of(world, cell)) {
    if (!geom_tri_bounds_xz(poly_vertices(e), p.x, p.z)) continue;
    Vec4 at;
    if (geom_segment_triangle(at, poly_vertices(e), poly_normal(e), body->end, body->start)) {
      *hit = at;
      return true;
    }
  }
  return false;
}
