#pragma once
// Models built from fixture chunks for the operation tests, and what their render commands
// tell the vertex manager once the frame's ordering table is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "class/c_model.h"
#include "class/c_system.h"
#include "console_scene.h"
#include "emu/gif/gif.h"
#include "emu/memory/console_memory.h"
#include "emu/vertex/vertex_manager.h"
#include "emu/vif/vif1.h"
#include "fixtures/fixtures.h"
#include "recording_vertex_manager.h"

namespace test {

class ModelOpsTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kChunkAt = 0x00200000;
  static constexpr uint32_t kOtherChunkAt = 0x00280000;
  static constexpr uint32_t kModelAt = 0x00300000;
  static constexpr uint32_t kOtherModelAt = 0x00300400;
  static constexpr uint32_t kBufferAt = 0x00400000;
  static constexpr uint32_t kOtherBufferAt = 0x00500000;
  static constexpr uint32_t kScratchAt = 0x00600000;

  void SetUp() override { ASSERT_TRUE(reset_console_frame()); }
  void TearDown() override { g_vertex_manager = nullptr; }

  Model* build(const fixture::ModelChunkSpec& spec, TextureRecord* set = nullptr,
               uint32_t chunk_at = kChunkAt, uint32_t model_at = kModelAt,
               uint32_t buffer_at = kBufferAt) {
    return place_model(spec, chunk_at, model_at, buffer_at, set);
  }

  // The render commands queued so far, as the vertex manager receives them.
  std::vector<std::string> sent() {
    EmuGsReset();
    EmuVu1Reset();
    RecordingVertexManager vertices;
    g_vertex_manager = &vertices;
    sys_ot_send(0);
    g_vertex_manager = nullptr;
    return vertices.calls;
  }
  static std::string remove(const StripDescriptor* d) {
    return "remove " + std::to_string(emu::to_addr(d));
  }
  static const float* floats(uint32_t addr) { return emu::to_ptr<const float>(addr); }
};

}  // namespace test
