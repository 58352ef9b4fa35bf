// The bank installers the resource dispatch calls with a chunk and its size. They sit alone
// so that a test of the dispatch can record the calls in their place.
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"

namespace {
TextBank make_bank(uint32_t data, uint32_t size) {
  if (!emu::mem_range_ok(data, size)) size = 0;
  TextBank b;
  b.data = emu::to_ptr<uint8_t>(data);
  b.end = b.data + size;
  return b;
}

}  // namespace

void moji_set_message_bank(uint32_t data, uint32_t size) {
  if (data) g_TextSystem.main_bank = make_bank(data, size);
}

void moji_push_message_bank(uint32_t data, uint32_t size) {
  if (!data) return;
  TextSystem& ts = g_TextSystem;
  ts.saved_bank = ts.main_bank;
  ts.main_bank = make_bank(data, size);
}

void moji_set_secondary_bank(uint32_t data, uint32_t size) {
  if (!data) return;
  TextSystem& ts = g_TextSystem;
  // The copy outlives the chunk; a short chunk brings only its own bytes.
  uint32_t n = size < kSecondaryBankBytes ? size : kSecondaryBankBytes;
  if (!emu::mem_range_ok(data, n)) n = 0;
  std::memcpy(ts.secondary, emu::to_ptr<uint8_t>(data), n);
  ts.secondary_bank = TextBank{ts.secondary, ts.secondary + n, false};
}
