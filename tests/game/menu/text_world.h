#pragma once
// The text system as the program starts it, with banks and font pages made in code and a frame
// that runs moji_frame over a fresh packet arena and 2D list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "fixtures/message_bank_builder.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"
#include "program_startup.h"

namespace text_test {

using fixture::Bytes;

// Console memory that bank chunks are copied into (carved once per test program).
inline uint8_t* chunk_memory(size_t size) {
  static uint8_t* block = nullptr;
  static uint32_t generation = 0;
  constexpr size_t kBlock = 0x20000;
  if (!block || generation != emu::console_static_generation()) {
    block = static_cast<uint8_t*>(emu::console_static_bytes(kBlock, 16));
    generation = emu::console_static_generation();
  }
  EXPECT_LE(size, kBlock);
  return block;
}

// A chunk's bytes in console memory; a second call overwrites the first.
inline uint32_t chunk(const Bytes& b, size_t offset = 0) {
  uint8_t* p = chunk_memory(offset + b.size()) + offset;
  std::memcpy(p, b.data(), b.size());
  return emu::to_addr(p);
}

inline Bytes bytes(std::initializer_list<uint8_t> b) { return Bytes(b); }

class TextWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    DbgReportOnceForgetAll();
    language(3);
    g_System.freeze[0] = 0;
    g_System.state_b = 0;
    g_Pad.views[0].pressed = g_Pad.views[0].repeat = 0;
    pages_ = emu::console_static<TextureRecord>(3);
    for (uint32_t kind = 1; kind <= 3; ++kind) moji_set_font_page(&pages_[kind - 1], kind);
  }
  void TearDown() override {
    g_Pad.views[0].pressed = g_Pad.views[0].repeat = 0;
    moji_init();
  }
  void language(uint8_t code) {
    sys_set_language(code);
    moji_init();
  }
  // Runs one system frame's text step with the pad's newly pressed and repeat words.
  void frame(uint32_t pressed = 0, uint32_t repeat = 0) {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    g_Pad.views[0].pressed = pressed;
    g_Pad.views[0].repeat = repeat;
    moji_frame();
    g_Pad.views[0].pressed = g_Pad.views[0].repeat = 0;
  }
  // The records linked into a bucket of the 2D list this frame, in drawing order.
  static std::vector<const uint8_t*> bucket(uint32_t n) {
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    std::vector<const uint8_t*> out;
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link & 0x7fffffff);
      out.push_back(r);
      uint32_t w0;
      std::memcpy(&w0, r, 4);
      link = w0 & 0x7fffffff;
    }
    return out;
  }
  static uint32_t word(const uint8_t* r, int at) {
    uint32_t v;
    std::memcpy(&v, r + at, 4);
    return v;
  }

  MessageWindow& window() { return *g_TextSystem.window; }
  // The three font page slots' records (console memory: the glyph quads name them).
  TextureRecord* pages_ = nullptr;
};

}  // namespace text_test
