#pragma once
// A game object in console memory with a small model: the point chains' jointed skeleton
// (joint j hangs from joint j - 1, or the root, the given offset up and posed at rest), or a
// model of the given parts.
#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "class/pchain_skeleton.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"

namespace obj_test {

using pchain_test::kChunkAt;
using pchain_test::kModelAt;
using pchain_test::kModelBufferAt;
using pchain_test::world;
inline constexpr uint32_t kObjectAt = 0x00380000;

inline void system_reset() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  game_heap();
  sys_static_blocks_init();
}

inline Mat4& skin(Model* m, uint32_t j) {
  return emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning)[j];
}

// Joints 10 units above each other.
inline Model* skeleton(uint32_t joints) {
  return pchain_test::skeleton(joints, Vec4{0.0f, 10.0f, 0.0f, 0.0f});
}

inline Model* build_model(const fixture::ModelChunkSpec& spec) {
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kModelBufferAt, 0);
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
