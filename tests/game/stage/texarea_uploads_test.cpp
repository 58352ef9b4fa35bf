// The per-frame palette uploads of the texture areas in use: which area's upload-list packet
// heads which ordering-table layer, over the GS memory layout of the system start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/stage/view.h"

namespace {

constexpr uint32_t kSetsAt = 0x00400000;
constexpr uint32_t kAreas[] = {2, 3, 4, 5, 6, 7};
constexpr uint32_t kArea2 = 0x8000000, kArea3 = 0x4000000, kArea4 = 0x2000000, kArea5 = 0x1000000,
                   kArea6 = 0x800000, kArea7 = 0x400000;

bool g_skip_draw = false;

class TexAreaUploads : public testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    sys_set_game_hooks({});
    sys_set_skip_draw_hook([] { return g_skip_draw; });
    g_skip_draw = false;
    sys_init();
    ASSERT_NE(vram_manager(), nullptr);
    // One kept set in each shared area, so that each has an upload list.
    const fixture::Bytes set = fixture::texture_set({{{3, 3}}});
    uint32_t at = kSetsAt;
    for (uint32_t area : kAreas) {
      std::memcpy(emu::to_ptr<uint8_t>(at), set.data(), set.size());
      ASSERT_NE(vram_register_set(emu::to_ptr<uint8_t>(at), area, 0x100 + area, kVramKeptData),
                nullptr);
      at += 0x1000;
    }
    for (const VramArea& a : vram_manager()->areas)
      if (a.in_use) area_of_stamp[a.stamp & ~kVramStampPending] = a.id;
  }
  void TearDown() override {
    sys_set_skip_draw_hook(nullptr);
    g_System = SystemObject{};
  }
  // Layer -> the area whose packet heads it, for the layers that hold anything.
  std::map<uint32_t, uint32_t> uploads(uint32_t state_a) {
    sys_arena_select();
    ot_begin_frame(0);
    g_System.state_a = state_a;
    texarea_clut_uploads();
    std::map<uint32_t, uint32_t> out;
    DmaTag* table = ot_table(0);
    for (uint32_t layer = 0; layer < kOtLayers; ++layer) {
      const uint32_t first = table[layer].addr();
      if (first == emu::to_addr(&table[layer + 1])) continue;
      // The packet's first A+D write keys the uploads with the area's stamp.
      const uint64_t stamp = *emu::to_ptr<uint64_t>(first + 32);
      out[layer] = area_of_stamp.count(uint32_t(stamp)) ? area_of_stamp[uint32_t(stamp)] : 99;
    }
    return out;
  }
  std::map<uint32_t, uint32_t> area_of_stamp;
};

TEST_F(TexAreaUploads, EachAreaInUseUploadsAtItsLayer) {
  using Layers = std::map<uint32_t, uint32_t>;
  struct Case {
    const char* name;
    uint32_t bits;
    Layers want;
  } cases[] = {
      {"none in use", 0, {}},
      {"areas 2-6",
       kArea2 | kArea3 | kArea4 | kArea5 | kArea6,
       {{2, 2}, {3, 3}, {7, 4}, {12, 5}, {15, 6}}},
      {"area 7 takes layer 12 and stops 2-4",
       kArea7 | kArea2 | kArea3 | kArea4 | kArea5,
       {{12, 7}}},
      {"area 7 with area 6", kArea7 | kArea2 | kArea6, {{12, 7}, {15, 6}}},
      {"area 4 alone", kArea4, {{7, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(uploads(c.bits), c.want) << c.name;
}

TEST_F(TexAreaUploads, NothingIsLinkedWhenTheFrameIsNotDrawnOrUploadsAreOff) {
  const uint32_t all = kArea2 | kArea3 | kArea4 | kArea5 | kArea6;
  g_skip_draw = true;
  EXPECT_TRUE(uploads(all).empty());
  g_skip_draw = false;
  sys_further_flag_word() = 0x400000;
  EXPECT_TRUE(uploads(all).empty());
  sys_further_flag_word() = 0;
  EXPECT_EQ(uploads(all).size(), 5u);
}

}  // namespace
