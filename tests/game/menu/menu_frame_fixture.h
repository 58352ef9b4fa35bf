#pragma once
// A frame of the started program for the menu layer's drawing: this frame's packet arena,
// ordering table and 2D list made fresh, and readers of what the code under test put into them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/menu/hud_number.h"
#include "program_startup.h"

namespace test {

class MenuFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_startup().started);
    begin_frame();
  }
  void TearDown() override {
    if (TextureRecord* digits = vram_find_texture(kDigitTextureArea, kDigitTextureId))
      vram_unregister_set(digits);
  }

  static void begin_frame() {
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  }

  static uint32_t w32(const void* p, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + at, 4);
    return v;
  }
  static uint64_t w64(const void* p, uint32_t at) {
    return uint64_t(w32(p, at + 4)) << 32 | w32(p, at);
  }

  // The packets linked into a layer of this frame's ordering table, in sending order: each is
  // its first tag, a cnt tag whose data runs up to the closing tag.
  static std::vector<const DmaTag*> layer_packets(uint32_t layer) {
    const DmaTag* table = ot_table(g_System.buffer_index);
    std::vector<const DmaTag*> out;
    const DmaTag* tag = emu::to_ptr<DmaTag>(table[layer].addr());
    while (tag && tag != &table[layer + 1] && out.size() < 1000) {
      out.push_back(tag);
      tag = emu::to_ptr<DmaTag>((tag + 1 + tag->qwc())->addr());
    }
    return out;
  }

  // A 2D sprite as its kind-8 record holds it, back in screen units.
  struct Sprite {
    int32_t x, y;
    uint32_t depth;
    int32_t w, h;
    uint32_t colour;
    int32_t u, v;
    uint32_t texture;  // console address of the texture set
    bool operator==(const Sprite&) const = default;
  };
  // The textured sprites this frame put into bucket 3 of the 2D list, in drawing order.
  static std::vector<Sprite> sprites() {
    std::vector<Sprite> out;
    for (const uint8_t* r : overlay_bucket(3)) {
      if (prim_kind(w32(r, 4)) != 8) continue;
      const uint32_t xy = w32(r, 32), size = w32(r, 40), uv = w32(r, 24);
      out.push_back({int32_t((xy & 0xffff) - 0x7000) / 16, int32_t((xy >> 16) - 0x7900) / 8,
                     w32(r, 36), int32_t(size & 0xffff) / 16, int32_t(size >> 16) / 16, w32(r, 8),
                     int32_t(uv & 0xffff) / 16, int32_t(uv >> 16) / 16, w32(r, 16)});
    }
    return out;
  }

  // Registers a small texture set as the digit texture (as the area data would); its record.
  static TextureRecord* register_digit_texture() {
    fixture::TexSetSpec spec;
    spec.textures = {{7, 7, 0, 0, 0}};
    const fixture::Bytes set = fixture::texture_set(spec);
    auto* at = emu::console_static<uint8_t>(uint32_t(set.size()));
    std::memcpy(at, set.data(), set.size());
    return vram_register_set(at, kDigitTextureArea, kDigitTextureId, kVramLookUpOnly);
  }

  // The records of a bucket of the 2D list, in drawing order.
  static std::vector<const uint8_t*> overlay_bucket(uint32_t n) {
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    std::vector<const uint8_t*> out;
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link);
      out.push_back(r);
      link = w32(r, 0) & 0x7fffffff;
    }
    return out;
  }
};

}  // namespace test
