// Building the cell lists from the collision chunk: a counting pass, one heap block per list
// kind, then a filling pass in the same order.
#include <bit>
#include <cmath>
#include <cstring>

#include "base/heap.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_loads.h"
#include "game/flow/heap.h"
#include "game/object/collision_world.h"
#include "game/stage/area_state.h"

namespace {

constexpr const char* kModule = "collision_world";
constexpr uint32_t kListAlign = 16;

// Where a chunk triangle goes: a list kind and, for groups, the group number (-1 for a group
// triangle whose group sum is 0, which goes nowhere).
struct Placement {
  int32_t store;  // CollisionStorageKind, -1 = none
  int32_t group;
};

Placement classify(uint32_t flags) {
  if (flags & kCollisionFlagGroup) {
    const int32_t g = collision_group_of_flags(flags);
    return {g < 0 ? -1 : int32_t(kCollisionStoreGroup), g};
  }
  if (flags & kCollisionFlagTopByte) return {kCollisionStoreWall, -1};
  if (flags & kCollisionFlagFloorByte) return {kCollisionStoreFloor, -1};
  if (flags & kCollisionFlagWallByte) return {kCollisionStoreWall, -1};
  if (flags & kCollisionFlagThirdByte) return {kCollisionStoreThird, -1};
  return {-1, -1};
}

void clear_lists(CollisionWorld* w) {
  for (auto& g : w->groups) g = CollisionGroupMove{};
  for (auto& l : w->lists) l = CollisionCellLists{};
  for (auto& g : w->group_lists) g = CollisionGroupList{};
  for (auto& s : w->storage) s = nullptr;
}

// No collision data: every query then finds nothing.
void clear_data(CollisionWorld* w) {
  w->has_groups = 0;
  w->vertex_count = w->triangle_count = w->third_count = 0;
  w->vertices = w->triangles = w->triangles_end = 0;
  clear_lists(w);
}

// The chunk's counts fit its size, and its bytes lie in console memory.
bool chunk_fits(uint32_t chunk, uint32_t size, CollisionChunkHeader* header) {
  if (size < kCollisionChunkHeaderBytes || EmuReadableBytes(chunk, size) < size) return false;
  *header = collision_chunk_header(EmuBytes(chunk));
  const uint64_t need = uint64_t(kCollisionChunkHeaderBytes) +
                        uint64_t(header->vertex_count) * kCollisionChunkVertexBytes +
                        uint64_t(header->triangle_count) * kCollisionChunkTriangleBytes;
  return need <= size;
}

bool indices_fit(const uint8_t* triangles, uint32_t count, uint32_t vertex_count) {
  for (uint32_t i = 0; i < count; ++i) {
    const CollisionChunkTriangle t =
        collision_chunk_triangle(triangles + i * kCollisionChunkTriangleBytes);
    for (int16_t v : t.vertex)
      if (v < 0 || uint32_t(v) >= vertex_count) return false;
  }
  return true;
}

struct Counts {
  uint64_t cells[kCollisionStoreGroup][kCollisionCells] = {};
  uint64_t groups[kCollisionGroups] = {};
  uint64_t total[kCollisionStoreKinds] = {};
};

void count_entries(const uint8_t* triangles, uint32_t count, CollisionWorld* w, Counts* c) {
  for (uint32_t i = 0; i < count; ++i) {
    const CollisionChunkTriangle t =
        collision_chunk_triangle(triangles + i * kCollisionChunkTriangleBytes);
    if (t.flags & kCollisionFlagGroup) w->has_groups = 1;
    const Placement p = classify(t.flags);
    if (p.store < 0) continue;
    for (uint64_t m = t.cells; m != 0; m &= m - 1) {  // the set cells in cell order
      const uint32_t n = uint32_t(std::countr_zero(m));
      if (p.store == kCollisionStoreGroup)
        ++c->groups[p.group];
      else
        ++c->cells[p.store][n];
      ++c->total[p.store];
    }
  }
}

void free_storage(CollisionWorld* w) {
  for (auto& s : w->storage) {
    if (s) heap_free(game_heap(), s.get());
    s = nullptr;
  }
}

// One block per non-empty kind, the cells' (groups') entries back to back in their order.
bool lay_out(CollisionWorld* w, const Counts& c) {
  for (uint32_t k = 0; k < kCollisionStoreKinds; ++k) {
    if (c.total[k] == 0) continue;
    const uint64_t bytes = c.total[k] * sizeof(CollisionPolygon);
    void* block =
        bytes <= UINT32_MAX ? heap_alloc(game_heap(), uint32_t(bytes), kListAlign) : nullptr;
    if (!block) {
      free_storage(w);
      return false;
    }
    w->storage[k] = static_cast<CollisionPolygon*>(block);
  }
  for (uint32_t k = 0; k < kCollisionStoreGroup; ++k) {
    CollisionPolygon* next = w->storage[k].get();
    for (uint32_t n = 0; n < kCollisionCells; ++n) {
      w->lists[k].first[n] = c.cells[k][n] ? next : nullptr;
      next += c.cells[k][n];
    }
  }
  CollisionPolygon* next = w->storage[kCollisionStoreGroup].get();
  for (uint32_t g = 0; g < kCollisionGroups; ++g) {
    w->group_lists[g].first = c.groups[g] ? next : nullptr;
    next += c.groups[g];
  }
  return true;
}

Vec4 plane_of(const Vec4& a, const Vec4& b, const Vec4& c) {
  const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const float vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
  Vec4 n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx, 0.0f};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A triangle without area keeps a zero normal: no segment ever crosses its plane.
  if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
  n.x /= length, n.y /= length, n.z /= length;
  n.w = -(n.x * a.x + n.y * a.y + n.z * a.z);
  return n;
}

// The least height keeps the least floor vertex y; a stored 0.0 counts as unset.
void note_floor_height(float y) {
  float& least = g_AreaState.least_height;
  if (least == 0.0f || y < least) least = y;
}

void fill_entries(const uint8_t* triangles, uint32_t count, const uint8_t* vertices,
                  CollisionWorld* w) {
  for (uint32_t i = 0; i < count; ++i) {
    const CollisionChunkTriangle t =
        collision_chunk_triangle(triangles + i * kCollisionChunkTriangleBytes);
    const Placement p = classify(t.flags);
    if (p.store < 0) continue;
    CollisionPolygon e{};
    e.cells = t.cells;
    e.words[0] = t.words[0];
    e.words[1] = t.words[1];
    e.flags = t.flags;
    e.word20 = t.word20;
    for (int k = 0; k < 3; ++k)
      e.vertex[k] = collision_chunk_vertex(vertices + t.vertex[k] * kCollisionChunkVertexBytes);
    e.plane = plane_of(e.vertex[0], e.vertex[1], e.vertex[2]);
    e.visit = 0;
    for (uint64_t m = t.cells; m != 0; m &= m - 1) {  // the set cells in cell order
      const uint32_t n = uint32_t(std::countr_zero(m));
      if (p.store == kCollisionStoreGroup) {
        CollisionGroupList& g = w->group_lists[p.group];
        g.first.get()[g.count++] = e;
      } else {
        CollisionCellLists& l = w->lists[p.store];
        l.first[n].get()[l.count[n]++] = e;
        if (p.store == kCollisionStoreFloor)
          for (const Vec4& v : e.vertex) note_floor_height(v.y);
      }
    }
  }
}

void refuse(CollisionWorld* w, int line) {
  DbgReportOnce(kModule, line);
  clear_data(w);
}

}  // namespace

void collision_grid_build() {
  CollisionWorld* w = collision_world_get();
  if (!w) return;
  w->group_slot_count = kCollisionGroups;
  clear_data(w);
  const uint32_t chunk = w->chunk;
  if (chunk == 0) return;

  CollisionChunkHeader h{};
  if (!chunk_fits(chunk, w->chunk_size, &h)) return refuse(w, __LINE__);  // truncated or lying
  const uint8_t* base = EmuBytes(chunk);
  const uint8_t* vertices = base + kCollisionChunkHeaderBytes;
  const uint8_t* triangles = vertices + h.vertex_count * kCollisionChunkVertexBytes;
  if (!indices_fit(triangles, h.triangle_count, h.vertex_count))
    return refuse(w, __LINE__);  // a vertex index outside the table

  w->vertex_count = h.vertex_count;
  w->triangle_count = h.triangle_count;
  w->third_count = h.third_count;
  w->vertices = chunk + kCollisionChunkHeaderBytes;
  w->triangles = w->vertices + h.vertex_count * kCollisionChunkVertexBytes;
  w->triangles_end = w->triangles + h.triangle_count * kCollisionChunkTriangleBytes;

  static Counts counts;  // 2.5 KB: kept off the task's stack
  counts = Counts{};
  count_entries(triangles, h.triangle_count, w, &counts);
  if (!lay_out(w, counts)) return refuse(w, __LINE__);  // the game heap cannot hold the lists
  fill_entries(triangles, h.triangle_count, vertices, w);
  g_AreaState.collision_default = kCollisionDefaultValue;
}
