#pragma once
// Shared set-up of the motion and sequence tests: clean console memory, a model built from a
// chunk with a given skeleton, and data placed at console addresses.
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace motion_test {

inline constexpr uint32_t kChunkAt = 0x00200000;
inline constexpr uint32_t kModelAt = 0x00300000;
inline constexpr uint32_t kBufferAt = 0x00400000;
inline constexpr uint32_t kDataAt = 0x00600000;
inline constexpr uint32_t kControllerAt = 0x00700000;
inline constexpr uint32_t kObjectAt = 0x00780000;

class MotionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    motion_banks_forget();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    data_next_ = kDataAt;
  }

  // A model of n joints in a chain (joint j's parent j - 1), each bound at (0, 1, 0) from its
  // parent, or as given.
  Model* build_model(const fixture::ModelChunkSpec& spec) {
    const fixture::Bytes chunk = fixture::model_chunk(spec);
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
    Model* m = emu::to_ptr<Model>(kModelAt);
    *m = Model{};
    model_init(m, kChunkAt, nullptr, kBufferAt, 0);
    return m;
  }
  Model* chain_model(uint32_t joints) {
    fixture::ModelChunkSpec spec;
    for (uint32_t j = 0; j < joints; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
    return build_model(spec);
  }

  // Copies bytes to the next 16-aligned console address; returns it.
  uint32_t place(const fixture::Bytes& b) {
    const uint32_t at = data_next_;
    std::memcpy(emu::to_ptr<uint8_t>(at), b.data(), b.size());
    data_next_ = (at + uint32_t(b.size()) + 15) & ~15u;
    return at;
  }

  // A bank placed as the loader leaves it: registered with its size.
  uint32_t place_bank(const fixture::Bytes& b) {
    const uint32_t at = place(b);
    motion_bank_register(at, uint32_t(b.size()));
    return at;
  }

  MotionObjectLinks* links() { return emu::to_ptr<MotionObjectLinks>(kObjectAt); }

  // A controller of the kind bound to the model with options.
  MotionController* make(uint32_t kind, Model* model, uint32_t options = 0) {
    motion_controller_create(kControllerAt, links(), kind, 0, 0, options);
    MotionController* c = links()->motion.get();
    motion_bind_model(c, model, 0);
    return c;
  }

  uint32_t data_next_ = kDataAt;
};

}  // namespace motion_test
