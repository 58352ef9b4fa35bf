// libFuzzer target over message banks (resource types 30, 40, 42 and 156). The bank is installed
// with its size, placed so that it ends where the console address space has a gap: a read past
// its end faults. Every message of the first groups is opened in the window (the main bank's
// groups 0 and 1, the secondary bank's group 2 with an item name spliced in) and stepped for a
// bounded number of frames with buttons drawn from the input, and printed through %s; each
// typing step has to return (one that does not is a timeout).
#include <cstdint>
#include <cstring>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxBank = 0x8000;
constexpr uint32_t kMaxMessages = 6;
constexpr uint32_t kMaxFrames = 48;
constexpr uint8_t kLanguages[4] = {1, 3, 8, 9};

TextureRecord* font_pages() {
  static TextureRecord* pages = nullptr;
  if (!pages && test::program_startup().started) pages = emu::console_static<TextureRecord>(3);
  return pages;
}

struct Buttons {
  uint32_t state;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    const uint32_t r = state >> 16;
    const SysLanguageSet& l = g_TextSystem.language;
    uint32_t pressed = 0;
    if (r & 1) pressed |= l.confirm;
    if (r & 2) pressed |= l.cancel;
    return pressed;
  }
  uint32_t directions() { return (state >> 20) & 0xf0; }
};

void frame(Buttons& b) {
  sys_arena_select();
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  g_Pad.views[0].pressed = b.next();
  g_Pad.views[0].repeat = b.directions();
  moji_frame();
}

void run_window(Buttons& b) {
  for (uint32_t f = 0; f < kMaxFrames && moji_msg_active(); ++f) frame(b);
  moji_msg_close(1);
}

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  font_pages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > kMaxBank + 2) return 0;
  TextureRecord* pages = font_pages();
  if (!pages) __builtin_trap();  // the start-up failed: nothing would be fuzzed
  // Byte 0: the language (bits 0-1) and the document flag (bit 2); byte 1 seeds the buttons.
  sys_set_language(kLanguages[data[0] & 3]);
  moji_init();
  g_System.state_b = (data[0] & 4) ? 0x8000000u : 0;
  for (uint32_t kind = 1; kind <= 3; ++kind) moji_set_font_page(&pages[kind - 1], kind);
  Buttons buttons{data[1]};
  data += 2;
  size -= 2;
  const uint32_t at = (kRegionEnd - uint32_t(size)) & ~3u;
  uint8_t* bank = emu::to_ptr<uint8_t>(at);
  std::memset(bank, 0, kRegionEnd - at);
  std::memcpy(bank, data, size);
  moji_set_message_bank(at, uint32_t(size));
  moji_set_secondary_bank(at, uint32_t(size));

  for (uint32_t i = 0; i < kMaxMessages; ++i) {
    moji_msg_open(int32_t(i), i & 1 ? 0x20000000u : 0u, 0, int32_t(i & 3));
    run_window(buttons);
    moji_msg_open_bank1(int32_t(i), 0, 0, int32_t(i & 1));
    run_window(buttons);
    moji_msg_open_bank2(int32_t(i), 0x80000000u, int32_t(i), 0);
    run_window(buttons);
    for (uint32_t g = 0; g < 3; ++g)
      moji_print(g_TextSystem, 10, 20, 1, 128, 16, 20, "%s%5d%-4s", moji_get_message(g, i),
                 int32_t(i) - 3, moji_get_message_bank2(g, i));
    frame(buttons);
  }
  return 0;
}
