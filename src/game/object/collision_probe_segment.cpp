// The segment tests: the class-masked segment test, the blocked test, the raised wall test and
// the wall depth.
#include <cmath>

#include "game/object/collision_probe.h"
#include "game/object/collision_probe_lists.h"

namespace {

using namespace collision_probe;

// Raises both ends of a tested segment, so a polygon lower than 30 above the given points is
// passed over.
constexpr float kRaise = 30.0f;             // the wall tests' segments run this far above ground
// A third-list hit farther than this from the segment's start is dropped.
constexpr float kThirdFarthest = 10000.0f;  // the third list's nearest-hit search starts here

// The helper takes the segment's end before its start, so keep the two in this order.
bool crosses(const CollisionPolygon& e, const Vec4& start, const Vec4& end, Vec4* at) {
  return geom_segment_triangle(*at, poly_vertices(e), poly_normal(e), end, start) != 0;
}

float distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A wall needs a flag in common with the mask, and one flagged kCollisionMaskWalls200 also needs
// that class asked for: flags of Walls and Walls200 fail against a mask of Walls alone.
bool wall_admitted(uint32_t flags, uint32_t mask) {
  if ((flags & mask) == 0) return false;
  return !(flags & kCollisionMaskWalls200) || (mask & kCollisionMaskWalls200);
}

// Keeps the best third-list candidate while the search for other classes goes on.
struct Hit {
  Vec4 point, plane;
};

// Floors, walls and group polygons end the search at the first crossing found, in cell and list
// order, which need not be the nearest. Third-list polygons compete by distance and count only
// when nothing else was hit. On false the outputs and the mask stay untouched.
bool segment_test(CollisionBody* body, CollisionWorld* world, Vec4* hit_point, Vec4* hit_plane,
                  uint32_t* mask_io) {
  if (!world_has_data(world) || collision_off(kCollisionOffFloors | kCollisionOffWalls))
    return false;
  const uint32_t mask = *mask_io;
  const Vec4& s = body->start;
  const Vec4& t = body->end;
  // Bit n stands for cell n, so kCells must not exceed 64.
  const uint64_t cells = cells_of_segment(s, t);
  auto take = [&](const CollisionPolygon& e, const Vec4& at) {
    *hit_point = at;
    *hit_plane = poly_plane(e);
    return true;
  };
  bool third_found = false;
  float third_best = kThirdFarthest;
  Hit third{};
  Vec4 at;
  for (int32_t cell = 0; cell < kCells; ++cell) {
    // The cast matters: shifting a plain int would be undefined for the higher cells.
    if (!(cells & (uint64_t(1) << cell))) continue;
    if (mask & kCollisionMaskFloors)
      for (const CollisionPolygon& e : floors_of(world, cell))
        if (crosses(e, s, t, &at)) return take(e, at);
    if (mask & kCollisionMaskWalls)
      for (const CollisionPolygon& e : walls_of(world, cell))
        if (wall_admitted(poly_flags(e), mask) && crosses(e, s, t, &at)) return take(e, at);
    // A second pass over the same walls, for masks that ask for this class without
    // kCollisionMaskWalls. It refuses Walls200 walls even when the mask holds that class.
    if (mask & kCollisionMaskWalls800)
      for (const CollisionPolygon& e : walls_of(world, cell)) {
        const uint32_t f = poly_flags(e);
        if ((f & kCollisionMaskWalls800) && !(f & kCollisionMaskWalls200) && crosses(e, s, t, &at))
          return take(e, at);
      }
    if (mask & kCollisionMaskThird)
      for (const CollisionPolygon& e : thirds_of(world, cell)) {
        if (!crosses(e, s, t, &at)) continue;
        const float d = distance(at, s);
        // With <= the later of two equally distant hits wins.
        if (d <= third_best) {
          third_best = d;
          third = Hit{at, poly_plane(e)};
          third_found = true;
        }
      }
  }
  // Group polygons are not listed by cell; each carries its own cell bits, which are matched
  // against the segment's.
  if ((mask & kCollisionMaskGroups) && world_has_groups(world)) {
    for (int32_t g = 0; g < kGroups; ++g)
      for (const CollisionPolygon& e : group_of(world, g)) {
        const uint32_t f = poly_flags(e);
        if ((poly_cells(e) & cells) == 0 || (f & kPolySwitchedOff)) continue;
        // A group mixes floors and walls, so the polygon's own class has to be one the mask asks
        // for.
        const bool kind = ((mask & kCollisionMaskFloors) && (f & kCollisionMaskFloors)) ||
                          ((mask & kCollisionMaskWalls) && (f & kCollisionMaskWalls));
        if (kind && crosses(e, s, t, &at)) return take(e, at);
      }
  }
  // Reached only when no floor, wall or group polygon was hit. The mask is then overwritten, which
  // tells the caller the hit came from the third list.
  if (!third_found) return false;
  *hit_point = third.point;
  *hit_plane = third.plane;
  *mask_io = kCollisionMaskThird;
  return true;
}

// Any wall of the cells the segment touches that it crosses.
bool walls_cross(CollisionWorld* world, const Vec4& s, const Vec4& t) {
  const uint64_t cells = cells_of_segment(s, t);
  Vec4 at;
  for (int32_t cell = 0; cell < kCells; ++cell) {
    if (!(cells & (uint64_t(1) << cell))) continue;
    for (const CollisionPolygon& e : walls_of(world, cell))
      if (crosses(e, s, t, &at)) return true;
  }
  return false;
}

Vec4 raised(const Vec4& p, float by) { return Vec4{p.x, p.y + by, p.z, p.w}; }

}  // namespace

namespace collision_probe {
int32_t segment_test_query(CollisionBody* body, CollisionWorld* world, Vec4* hit, Vec4* plane,
                           uint32_t* mask) {
  return segment_test(body, world, hit, plane, mask) ? 1 : 0;
}
}  // namespace collision_probe

// Looks at walls and floors whatever the body's class mask, and leaves groups and the third list
// out.
bool collision_segment_blocked(CollisionBody* body, CollisionWorld* world) {
  if (!world_has_data(world) || collision_off(kCollisionOffFloors | kCollisionOffWalls))
    return false;
  const Vec4& s = body->start;
  const Vec4& t = body->end;
  if (walls_cross(world, s, t)) return true;
  const uint64_t cells = cells_of_segment(s, t);
  Vec4 at;
  for (int32_t cell = 0; cell < kCells; ++cell) {
    if (!(cells & (uint64_t(1) << cell))) continue;
    for (const CollisionPolygon& e : floors_of(world, cell))
      if (crosses(e, s, t, &at)) return true;
  }
  return false;
}

// Gives -1 for a clear path and 0 for a crossed wall or when no test can be made, so the result
// must not be read as a truth value.
int32_t collision_segment_test_raised(CollisionWorld* world, const Vec4& a, const Vec4& b) {
  if (!world_has_data(world) || collision_off(kCollisionOffFloors | kCollisionOffWalls)) return 0;
  return walls_cross(world, raised(a, kRaise), raised(b, kRaise)) ? 0 : -1;
}

// Unsigned: a point gives the same distance on either side of the wall.
float collision_wall_plane_distance(const CollisionPolygon& wall, const Vec4& point) {
  return std::fabs(geom_plane_distance(poly_vertices(wall)[0], poly_normal(wall), point));
}

// Of the walls crossed, picks the one whose plane lies nearest to b, measured at b raised by 30 +
// lift. The result indexes walls_of for the cell in cell_out, which is written only when a wall is
// found.
int32_t collision_wall_crossed(CollisionWorld* world, const Vec4& a, const Vec4& b, float lift,
                               int32_t* cell_out) {
  if (!world_has_data(world) || collision_off(kCollisionOffFloors | kCollisionOffWalls)) return -1;
  const Vec4 s = raised(a, kRaise), t = raised(b, kRaise);
  const Vec4 measured = raised(b, kRaise + lift);
  const uint64_t cells = cells_of_segment(s, t);
  int32_t chosen = -1;
  float chosen_distance = 0.0f;
  Vec4 at;
  for (int32_t cell = 0; cell < kCells; ++cell) {
    if (!(cells & (uint64_t(1) << cell))) continue;
    // Counts from 0 again in each cell and must advance for uncrossed walls too, or the returned
    // index would name another wall.
    int32_t index = 0;
    for (const CollisionPolygon& e : walls_of(world, cell)) {
      if (crosses(e, s, t, &at)) {
        const float d = collision_wall_plane_distance(e, measured);
        // The first crossed wall is taken at any distance; later ones must be nearer and not at
        // exactly 0. Distances 5, 0, 3 choose the wall at 3.
        if (chosen < 0 || (d != 0.0f && d < chosen_distance)) {
          chosen = index;
          chosen_distance = d;
          *cell_out = cell;
        }
      }
      ++index;
    }
  }
  return chosen;
}

// Takes the end point b before the start a, the reverse of collision_wall_crossed. 0 means no wall
// was crossed.
float collision_wall_depth(CollisionWorld* world, const Vec4& b, const Vec4& a, float lift) {
  int32_t cell = 0;
  const int32_t index = collision_wall_crossed(world, a, b, lift, &cell);
  if (index < 0) return 0.0f;
  // The index is valid only together with the cell written by the same call.
  const CollisionPolygon& wall = walls_of(world, cell)[index];
  return collision_wall_plane_distance(wall, raised(b, lift));
}
