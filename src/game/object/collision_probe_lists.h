#pragma once
// What the queries read of the collision world: the lists of one cell or group as ranges of
// built triangles, the switches of state word A, and the cell of a point.
#include <cstdint>
#include <span>

#include "base/calc_geom.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/object/collision_world.h"

namespace collision_probe {

inline constexpr int32_t kCells = int32_t(kCollisionCells);
inline constexpr int32_t kGroups = int32_t(kCollisionGroups);
inline constexpr uint32_t kPolySwitchedOff = kCollisionFlagOff;

inline bool world_has_data(const CollisionWorld* world) {
  return world && world->vertex_count != 0;
}
inline bool world_has_groups(const CollisionWorld* world) {
  return world_has_data(world) && world->has_groups;
}
inline bool collision_off(uint32_t switches) { return (state_word_a() & switches) != 0; }

inline std::span<CollisionPolygon> cell_list(CollisionWorld* world, CollisionListKind kind,
                                             int32_t cell) {
  const CollisionCellLists& l = world->lists[kind];
  if (l.count[cell] == 0) return {};
  return {l.first[cell].get(), l.count[cell]};
}
inline std::span<CollisionPolygon> floors_of(CollisionWorld* w, int32_t cell) {
  return cell_list(w, kCollisionListFloor, cell);
}
inline std::span<CollisionPolygon> walls_of(CollisionWorld* w, int32_t cell) {
  return cell_list(w, kCollisionListWall, cell);
}
inline std::span<CollisionPolygon> thirds_of(CollisionWorld* w, int32_t cell) {
  return cell_list(w, kCollisionListThird, cell);
}
inline std::span<CollisionPolygon> group_of(CollisionWorld* w, int32_t group) {
  const CollisionGroupList& l = w->group_lists[group];
  if (l.count == 0) return {};
  return {l.first.get(), l.count};
}

inline const Vec4* poly_vertices(const CollisionPolygon& e) { return e.vertex; }
inline const Vec4& poly_normal(const CollisionPolygon& e) { return e.plane; }
inline const Vec4& poly_plane(const CollisionPolygon& e) { return e.plane; }
inline uint32_t poly_flags(const CollisionPolygon& e) { return e.flags; }
inline CollisionCellMask poly_cells(const CollisionPolygon& e) { return e.cells; }

// The cell (z x 8 + x) of p, -1 outside the grid: single-cell queries find nothing there.
inline int32_t cell_of_point(const Vec4& p) {
  const int32_t x = collision_cell_coord(p.x), z = collision_cell_coord(p.z);
  if (x < 0 || x >= kCollisionGridCells || z < 0 || z >= kCollisionGridCells) return -1;
  return z * kCollisionGridCells + x;
}
inline CollisionCellMask cells_of_segment(const Vec4& a, const Vec4& b) {
  return collision_cells_of_segment(a, b);
}

inline CollisionBody* world_probe(CollisionWorld* w) { return &w->probe; }

// The queries behind the class layer's hooks.
int32_t probe_floor_query(CollisionBody* body, CollisionWorld* world, float* height, Vec4* plane);
int32_t segment_test_query(CollisionBody* body, CollisionWorld* world, Vec4* hit, Vec4* plane,
                           uint32_t* mask);

}  // namespace collision_probe
