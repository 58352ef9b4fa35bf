#pragma once
// A small collision world for the probe tests: console memory, a game heap for the lists, the
// area's grid (cells of 256 units) and the queries installed; chunks are built with the
// fixture builder and loaded through the resource manager's two calls.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/heap.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"
#include "program_startup.h"

namespace probetest {

inline constexpr uint8_t kGridExp = 8;  // 256-unit cells: the grid spans 0..2048
inline constexpr uint32_t kHeapBytes = 0x40000;

using V = std::array<float, 3>;

inline fixture::CollisionTriSpec tri(int16_t a, int16_t b, int16_t c, uint32_t flags) {
  fixture::CollisionTriSpec t;
  t.v[0] = a;
  t.v[1] = b;
  t.v[2] = c;
  t.flags = flags;
  return t;
}

// A square of side s at height y over [x0, x0 + s] x [z0, z0 + s], normal up: vertices from
// the spec's current end, two triangles.
inline void add_floor(fixture::CollisionChunkSpec& spec, float x0, float z0, float s, float y,
                      uint32_t flags = 0x1) {
  const int16_t b = int16_t(spec.vertices.size());
  spec.vertices.push_back({x0, y, z0});
  spec.vertices.push_back({x0, y, z0 + s});
  spec.vertices.push_back({x0 + s, y, z0 + s});
  spec.vertices.push_back({x0 + s, y, z0});
  spec.triangles.push_back(tri(b, b + 1, b + 2, flags));
  spec.triangles.push_back(tri(b, b + 2, b + 3, flags));
}

// A wall in the plane x = x, over z0..z1 and y0..y1, facing -x.
inline void add_wall_x(fixture::CollisionChunkSpec& spec, float x, float z0, float z1, float y0,
                       float y1, uint32_t flags = 0x100) {
  const int16_t b = int16_t(spec.vertices.size());
  spec.vertices.push_back({x, y0, z0});
  spec.vertices.push_back({x, y1, z1});
  spec.vertices.push_back({x, y1, z0});
  spec.vertices.push_back({x, y0, z1});
  spec.triangles.push_back(tri(b, b + 1, b + 2, flags));
  spec.triangles.push_back(tri(b, b + 3, b + 1, flags));
}

inline Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// Builds the chunk, copies it into console memory and loads it as the resource manager does, on
// the grid of kGridExp.
inline void load_chunk(fixture::CollisionChunkSpec spec, uint8_t grid_exp = kGridExp) {
  g_AreaState.grid_exp = grid_exp;
  g_AreaState.grid_size = uint16_t(1u << grid_exp);
  spec.grid_exp = grid_exp;
  const fixture::Bytes bytes = fixture::collision_chunk(spec);
  void* at = emu::console_static_bytes(bytes.size(), 16);
  ASSERT_NE(at, nullptr);
  std::memcpy(at, bytes.data(), bytes.size());
  collision_world_reset();
  collision_data_load(emu::to_addr(at), uint32_t(bytes.size()));
}

class ProbeWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The collision queries as the program's start-up installs them; the world is made anew.
    ASSERT_TRUE(test::program_startup().started);
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    g_AreaState.grid_exp = kGridExp;
    g_AreaState.grid_size = uint16_t(1u << kGridExp);
    heap_buffer = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap_buffer, nullptr);
    heap_init(game_heap(), heap_buffer, kHeapBytes);
    body = emu::console_static<CollisionBody>(1);
    position = emu::console_static<Vec4>(1);
  }

  void load(fixture::CollisionChunkSpec spec) {
    load_chunk(std::move(spec));
    world = collision_world();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->vertex_count, 0) << "the chunk was refused";
  }

  CollisionPolygon* floor_entry(int32_t cell, int32_t i) {
    return world->lists[kCollisionListFloor].first[cell].get() + i;
  }

  // A vertical probe 100 above to 100 below p, through the class layer's query.
  int32_t probe(const Vec4& p, float* height, Vec4* plane, float top = 100, float bottom = -100) {
    *position = p;
    collision_probe_set_vertical(body, top, bottom, position);
    return collision_probe_floor(body, collision_world(), height, plane);
  }

  void* heap_buffer = nullptr;
  CollisionWorld* world = nullptr;
  CollisionBody* body = nullptr;
  Vec4* position = nullptr;
};

}  // namespace probetest
