// One frame of the text system: a message window's full page being kept up (the typing step
// and its glyph quads) and 300 printed glyphs formatted, laid out and drawn, in microseconds.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/message_bank_builder.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"

namespace {

constexpr uint32_t kBankBase = 0x100000;
constexpr int kPageGlyphs = 120;   // six lines of twenty
constexpr int kPrintedLines = 10;  // of 30 glyphs each

void BM_TextFrameFullPageAnd300Glyphs(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory full");
    return;
  }
  prim_lists_init();
  sys_set_language(3);
  moji_init();
  auto* pages = emu::console_static<TextureRecord>(3);
  for (uint32_t kind = 1; kind <= 3; ++kind) moji_set_font_page(&pages[kind - 1], kind);
  // A page of six lines typed at once, then a wait for the button that never comes.
  fixture::Bytes page = {0xf3, 0x22, 0, 20, 0, 40, 0x01, 0x80, 0, 120};
  for (int i = 0; i < kPageGlyphs; ++i) {
    page.insert(page.end(), {0xfa, uint8_t(0x21 + i % 26)});
    if (i % 20 == 19) page.insert(page.end(), {0xf2, 21});
  }
  page.insert(page.end(), {0xf3, 0x03});
  const fixture::Bytes bank = fixture::message_bank({{page}});
  std::memcpy(emu::to_ptr<uint8_t>(kBankBase), bank.data(), bank.size());
  moji_set_message_bank(kBankBase, uint32_t(bank.size()));
  moji_msg_open(0, 0x20000000, 0, 0);
  fixture::Bytes line;
  for (int i = 0; i < 30; ++i) line.insert(line.end(), {0xfa, uint8_t(0x41 + i % 26)});
  line.push_back(0xff);
  for (auto _ : state) {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    for (int l = 0; l < kPrintedLines; ++l)
      moji_print(g_TextSystem, 16, 20 + 22 * l, l % 9, 128, 16, 20, "%s", line.data());
    moji_frame();
    benchmark::DoNotOptimize(g_System.packet_cursor);
  }
  state.counters["window_glyphs"] = g_TextSystem.window->glyph_count;
}
BENCHMARK(BM_TextFrameFullPageAnd300Glyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
