#pragma once
// What the class tests share: console memory and the system object reset to a first frame, and
// models placed in console memory from fixture chunks.
#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace test {

// Clears console memory and the system object, carves the static blocks and opens frame 0's
// packet arena and ordering tables. False when the blocks cannot be carved.
[[nodiscard]] inline bool reset_console_frame() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) return false;
  sys_arena_select();
  ot_clear_all();
  ot_begin_frame(0);
  return true;
}

// Copies the chunk built from spec to chunk_at and sets up a model at model_at whose per-buffer
// data start at buffer_at.
inline Model* place_model(const fixture::ModelChunkSpec& spec, uint32_t chunk_at, uint32_t model_at,
                          uint32_t buffer_at, TextureRecord* set = nullptr) {
  const fixture::Bytes bytes = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(chunk_at), bytes.data(), bytes.size());
  Model* m = emu::to_ptr<Model>(model_at);
  *m = Model{};
  model_init(m, chunk_at, set, buffer_at, 0);
  return m;
}

}  // namespace test
