#pragma once
// Stage models built from chunks placed in console memory into a stage-slot table the tests
// own, on a fresh console memory, system object and arena.
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "fixtures/stage_model_builder.h"
#include "game/stage/area_state.h"
#include "game/stage/draw_lists.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace stage_slot_test {

inline constexpr uint32_t kChunkAt = 0x00200000;
inline constexpr uint32_t kSlotsAt = 0x00600000;

inline uint32_t* w(uint32_t a) { return emu::to_ptr<uint32_t>(a); }
inline uint32_t addr(const void* p) { return emu::to_addr(p); }

class StageSlotTest : public ::testing::Test {
 protected:
  static inline uint8_t slot_count = 0;  // the table's count of filled slots
  static StageSlotTable slots() { return {emu::to_ptr<StageSlot>(kSlotsAt), &slot_count}; }

  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    // The clear took the micro programs' tags with it; the program's own set-up builds them again,
    // so the models' chains call the programs the stage selects.
    EmuInitMicroProgramTags();
    sys_arena_select();
    ot_begin_frame(0);
    slot_count = 0;
    g_AreaState = AreaState{};
    stage_slots_set_source(slots);
  }
  void TearDown() override { stage_slots_set_source(nullptr); }

  // The view's three draw lists made empty chains, under cleared clip planes.
  static void view_lists_init() {
    Vu0ClipPlaneMatrix = Mat4{};
    ASSERT_NE(view_object(), nullptr);
    for (uint32_t k = 0; k < 3; ++k)
      sys_dma_chain_init(draw_list(&view_object()->draw_lists, k, 0), kDrawListTags);
  }

  static fixture::ModelChunkSpec parts(size_t n) {
    fixture::ModelChunkSpec spec;
    spec.parts.resize(n);
    return spec;
  }
  // Places the chunk and builds it into the next slot on the texture record (console address, 0
  // for none); the end of its work buffer (0: refused).
  static uint32_t load(const fixture::Bytes& b, uint32_t at = kChunkAt, uint32_t texture = 0) {
    std::memcpy(emu::to_ptr<uint8_t>(at), b.data(), b.size());
    if (!model_chunk_check(at, uint32_t(b.size()))) return 0;
    return scr_model_build(int32_t(scr_slot_next()), at, texture, at + uint32_t(b.size()));
  }
  // Builds the first slot's model, its two frames' chains made empty, ready to draw.
  static StageModel* build(const fixture::ModelChunkSpec& spec) {
    EXPECT_NE(load(fixture::stage_model_chunk(spec)), 0u);
    EXPECT_EQ(slot_count, 1);
    for (uint32_t fb = 0; fb < 2; ++fb)
      sys_dma_chain_init(reinterpret_cast<DmaTag*>(stage_slot(0)->tags[fb]), kStageSlotTags);
    return scr_slot_model(0);
  }
};

}  // namespace stage_slot_test
