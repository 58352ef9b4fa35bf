// libFuzzer target over the effect-set chunk (resource type 43): the input is the chunk, handed
// to the module list as the resource dispatch does, after a list reset; then the list is
// ordered and searched as the in-game menu and the area scripts do.
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/screenfx/screenfx_services.h"

namespace {
constexpr uint32_t kMaxBytes = 0x8000;
uint8_t* g_room = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_room = static_cast<uint8_t*>(emu::console_static_bytes(kMaxBytes, 16));
  screfc_list();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBytes) return 0;
  if (g_room == nullptr) __builtin_trap();
  std::memcpy(g_room, data, size);
  screfc_reset();
  screfc_load_set(size ? emu::to_addr(g_room) : 0, uint32_t(size));
  ScreenEffectModule* out[kScreenEffectSlots];
  const int32_t n = screfc_list_modules(out);
  if (n < 0 || n > int32_t(kScreenEffectSlots)) __builtin_trap();
  for (int32_t kind = 0; kind < 256; ++kind)
    for (ScreenEffectModule* m = screfc_find_module(kind, nullptr); m;
         m = screfc_find_module(kind, m))
      if (m->kind != kind) __builtin_trap();
  return 0;
}
