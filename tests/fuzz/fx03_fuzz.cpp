// libFuzzer target over described effects: a list of operations that register an effect-data
// blob for the descriptions' bank, keep a description block (chunk type 34: count, colour-bank
// flag and offset, descriptions of any kind, ranges, pool fields and colour references, colour
// tables), spawn its descriptions with chosen categories or through the pre-roll, switch event
// mode and the layer switch, and run update passes. The blob and the block end where the console
// address space has a gap, so any read past either faults; after every operation each live
// instance's frame record must lie inside the store: the target traps when one does not.
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kDescriptionEnd = emu::kVu0Base + emu::kVu0Size;
constexpr uint32_t kMaxChunk = emu::kVu0Size;
constexpr uint32_t kResidentBase = 0x1000000;
constexpr uint32_t kHeapBase = 0x1800000;
constexpr uint32_t kHeapSize = 0x200000;
constexpr int kPasses = 60;

uint32_t place(fuzz::Reader& in, uint32_t n, uint32_t end) {
  if (n == 0) return 0;
  const uint32_t at = end - n;
  uint8_t* p = emu::to_ptr<uint8_t>(at);
  for (uint32_t i = 0; i < n; ++i) p[i] = uint8_t(in.take(1));
  return at;
}

bool inside(uint32_t at, const uint8_t* store, uint32_t size) {
  const uint32_t start = emu::to_addr(store);
  return at >= start && at + sizeof(EffectFrameRecord) <= start + size;
}

void check_frames() {
  const EffectStores* s = effect_stores();
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (!inside(e->frame.addr, s->data, kEffectStoreSize)) __builtin_trap();
}

// Description i of the kept block, or null.
const EffectDescription* description(uint32_t i) {
  const EffectManager& m = g_EffectManager;
  if (!m.descriptions) return nullptr;
  uint32_t count;
  std::memcpy(&count, m.descriptions.get(), 4);
  if (count == 0) return nullptr;
  return emu::to_ptr<const EffectDescription>(m.descriptions.addr + 16 + (i % count) * 112);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  g_System = SystemObject{};
  g_System.resident_top = kResidentBase;
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapSize);
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  int passes = 0;
  while (!in.empty()) {
    switch (in.take(1) % 6) {
      case 0: {  // the descriptions' effect data (bank and entry as given)
        const uint8_t bank = uint8_t(in.take(1) & 63), entry = uint8_t(in.take(1) & 15);
        const uint32_t n = uint32_t(in.take(2)) % (kMaxChunk + 1);
        effect_register_data(place(in, n, kDataEnd), bank, entry, n);
        break;
      }
      case 1: {  // a description block, whole 16-byte units so that it ends at the gap
        const uint32_t n = (uint32_t(in.take(2)) % (kMaxChunk + 1)) & ~15u;
        effect_register_descriptions(place(in, n, kDescriptionEnd), n);
        break;
      }
      case 2:
        if (const EffectDescription* d = description(uint32_t(in.take(1))))
          fx03_spawn_from_desc(d, uint32_t(in.take(1)) | uint32_t(in.take(1)) << 16);
        break;
      case 3:
        if (passes < kPasses) {
          effect_preroll();
          passes += 10;
        }
        break;
      case 4:
        g_EffectManager.layer_switch = uint8_t(in.take(1));
        state_word_a() = in.take(1) & 1 ? 0x40000000u : 0;
        break;
      case 5:
        if (passes++ < kPasses) effect_update_all(0);
        break;
    }
    check_frames();
  }
  for (; passes < kPasses; ++passes) {
    effect_update_all(0);
    check_frames();
  }
  fuzz::zero_console(kDataEnd - kMaxChunk, kDataEnd);
  fuzz::zero_console(kDescriptionEnd - kMaxChunk, kDescriptionEnd);
  return 0;
}
