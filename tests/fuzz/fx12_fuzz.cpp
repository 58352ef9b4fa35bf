// libFuzzer target over the hit sparks' reading of effect data: a list of operations that
// register effect-data chunks in the family's banks (0, 2 and 6, size and bytes as a chunk
// header gives them), make impacts of any style, material, multiplier and normal, water splashes
// and ground marks, and run update passes. The emitters put their particles on frame lists and
// records the data names by number. Each chunk ends where the console address space has a gap,
// so any read past it faults; after every operation each live instance's frame record must lie
// inside the store: the target traps when one does not.
#include <cstdint>
#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx12_fields.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxChunk = 0x2000;
constexpr uint32_t kResidentBase = 0x1000000;
constexpr int kMaxPasses = 48;
constexpr uint8_t kBanks[3] = {0, 2, 6};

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

float take_float(fuzz::Reader& in) { return float(int8_t(in.take(1))) / 64.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  g_System = SystemObject{};
  g_System.resident_top = kResidentBase;
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  int passes = 0;
  while (!in.empty()) {
    switch (in.take(1) % 5) {
      case 0: {  // an effect-data chunk of one of the family's banks
        const uint8_t bank = kBanks[in.take(1) % 3];
        const uint32_t n = uint32_t(in.take(2)) % (kMaxChunk + 1);
        effect_register_data(place(in, n, kDataEnd), bank, 0, n);
        break;
      }
      case 1: {  // an impact: style, material, multiplier, normal
        if (EffectInstance* e = effect_create(0x000C0000, 0x4000)) {
          const fx12::SparkFields f{e};
          f.style() = uint8_t(in.take(1));
          f.row() = uint8_t(in.take(1));
          f.multiplier() = uint8_t(in.take(1) & 7);
          e->position = Vec4{100, 0, 100, 1};
          e->prev_position.x = take_float(in);
          e->prev_position.y = take_float(in);
          e->prev_position.z = take_float(in);
        }
        break;
      }
      case 2: {
        const Vec4 at{100, 0, 100, 1};
        fx12_spawn_k86(&at, uint8_t(in.take(1)));
        break;
      }
      case 3: {
        const Vec4 at{100, 0, 100, 1}, up{0, 1, 0, 0};
        fx12_spawn_custom_enemy(&at, &up);
        break;
      }
      case 4:
        if (passes++ < kMaxPasses) effect_update_all(0);
        break;
    }
    check_frames();
  }
  fuzz::zero_console(kDataEnd - kMaxChunk, kDataEnd);
  return 0;
}
