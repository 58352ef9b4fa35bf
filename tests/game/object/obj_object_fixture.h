#pragma once
// A game object in console memory with a small jointed model: joint 0 hangs from the root
// matrix, joint j from joint j - 1, each 10 units above its parent, posed at rest.
#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace obj_test {

inline constexpr uint32_t kChunkAt = 0x00200000;
inline constexpr uint32_t kModelAt = 0x00300000;
inline constexpr uint32_t kModelBufferAt = 0x00310000;
inline constexpr uint32_t kObjectAt = 0x00380000;

// The work heap's record is carved on first use and outlives an emptied static region, so it is
// kept as the region's first record: made there, or its place taken again before anything else.
inline void system_reset() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  game_heap();
  if (emu::console_static_used() == 0) emu::console_static_bytes(sizeof(HeapAllocator), 16);
  sys_static_blocks_init();
}

inline Mat4& world(Model* m, uint32_t j) { return emu::to_ptr<Mat4>(m->world)[j]; }
inline Mat4& skin(Model* m, uint32_t j) {
  return emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning)[j];
}

// world = local followed by the parent's world (or the root matrix).
inline void pose(Model* m) {
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    const ModelJoint* joint = model_joint(m, j);
    const Mat4& parent = joint->parent < m->joint_count ? world(m, joint->parent) : m->root;
    Vu0MultiplyMatrix(world(m, j), parent, joint->local);
  }
}

inline Model* build_model(const fixture::ModelChunkSpec& spec) {
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kModelBufferAt, 0);
  return m;
}

inline Model* skeleton(uint32_t joints) {
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < joints; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0.0f, 10.0f, 0.0f});
  Model* m = build_model(spec);
  pose(m);
  return m;
}

inline GameObject* object(Model* m = nullptr) {
  auto* o = emu::to_ptr<GameObject>(kObjectAt);
  *o = GameObject{};
  o->model = m;
  o->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  return o;
}

}  // namespace obj_test
