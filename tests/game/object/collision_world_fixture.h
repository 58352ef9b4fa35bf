#pragma once
// A collision world for tests: console memory, a game heap, a 1024-unit grid, and chunks built
// with fixture::collision_chunk copied into console memory and handed over as the resource
// manager hands a type-27 chunk.
#include <gtest/gtest.h>

#include <cstring>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/heap.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"
#include "platform/os/message_box.h"

namespace colltest {

inline constexpr uint32_t kHeapBytes = 0x40000;
inline constexpr uint32_t kChunkRoom = 0x10000;

class CollisionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    g_AreaState.grid_exp = 10;
    g_AreaState.grid_size = 1024;
    heap_buffer = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap_buffer, nullptr);
    heap_init(game_heap(), heap_buffer, kHeapBytes);
    chunk_room = static_cast<uint8_t*>(emu::console_static_bytes(kChunkRoom, 16));
    ASSERT_NE(chunk_room, nullptr);
    world = collision_world_get();
    ASSERT_NE(world, nullptr);
  }

  // Copies the chunk into console memory (the last byte of its room at the room's end, so a
  // read past it leaves the static region's carved bytes) and loads it; size may be given to lie.
  void load(const fixture::Bytes& chunk, int64_t size = -1) {
    ASSERT_LE(chunk.size(), kChunkRoom);
    uint8_t* at = chunk_room + kChunkRoom - chunk.size();
    std::memcpy(at, chunk.data(), chunk.size());
    collision_world_reset();
    collision_data_load(emu::to_addr(at), size < 0 ? uint32_t(chunk.size()) : uint32_t(size));
  }

  // Entry i of cell n's list of one kind.
  const CollisionPolygon& entry(uint32_t kind, uint32_t cell, uint32_t i = 0) const {
    return world->lists[kind].first[cell].get()[i];
  }
  const CollisionPolygon& group_entry(uint32_t group, uint32_t i = 0) const {
    return world->group_lists[group].first.get()[i];
  }

  // Entries in every cell list of one kind.
  uint32_t total(uint32_t kind) const {
    uint32_t n = 0;
    for (uint16_t c : world->lists[kind].count) n += c;
    return n;
  }

  void* heap_buffer = nullptr;
  uint8_t* chunk_room = nullptr;
  CollisionWorld* world = nullptr;
};

// A triangle with its corners at the given x/z points, all at height y, floor-facing (normal +y).
inline fixture::CollisionChunkSpec flat_triangle(float x0, float z0, float x1, float z1, float y,
                                                 uint32_t flags) {
  fixture::CollisionChunkSpec s;
  s.vertices = {{x0, y, z0}, {x0, y, z1}, {x1, y, z0}};
  fixture::CollisionTriSpec t;
  t.flags = flags;
  s.triangles = {t};
  return s;
}

}  // namespace colltest
