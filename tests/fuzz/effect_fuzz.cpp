// libFuzzer target over the effect core: a list of operations that register effect-data chunks
// (bank, entry, size and bytes as a chunk header gives them) and description blocks, create
// instances with chosen flags, run update, draw and pre-roll passes, end categories and start
// areas. Each chunk is placed so that it ends where the console address space has a gap: any
// read past its end faults. After every operation each live instance's frame record must lie
// inside the store or the bank-7 slot: the target traps when one does not.
#include <cstdint>
#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

// Data chunks end at the main stack region's end, description blocks at VU0 memory's end: both
// are followed by unmapped addresses.
constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kDescriptionEnd = emu::kVu0Base + emu::kVu0Size;
constexpr uint32_t kMaxChunk = emu::kVu0Size;
constexpr uint32_t kResidentBase = 0x1000000;
constexpr uint32_t kArenaBase = 0x2000000;
constexpr int kMaxAreas = 3;
constexpr int kMaxPasses = 64;

// Puts n input bytes so that they end at `end`; returns their address (0 for none).
uint32_t place(fuzz::Reader& in, uint32_t n, uint32_t end) {
  if (n == 0) return 0;
  const uint32_t at = end - n;
  uint8_t* p = emu::to_ptr<uint8_t>(at);
  for (uint32_t i = 0; i < n; ++i) p[i] = uint8_t(in.take(1));
  return at;
}

void draw_touch(EffectInstance* e) {
  // Reads what a draw kind reads: the frame record and its image record.
  (void)e->frame->image;
  g_System.packet_cursor += 0x400;
}

bool inside(uint32_t at, const uint8_t* store, uint32_t size) {
  const uint32_t start = emu::to_addr(store);
  return at >= start && at + sizeof(EffectFrameRecord) <= start + size;
}

void check_frames() {
  const EffectStores* s = effect_stores();
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (!inside(e->frame.addr, s->data, kEffectStoreSize) &&
        !inside(e->frame.addr, s->bank7, kEffectBank7Size))
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    progress_init();
    return true;
  }();
  (void)once;
  fuzz::Reader in{data, size};
  g_System = SystemObject{};
  g_System.resident_top = kResidentBase;
  g_System.packet_cursor = kArenaBase;
  g_System.packet_end = kArenaBase + ::kArenaSize;
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  int areas = 1, passes = 0;
  const uint32_t draw_id = effect_routine_id(draw_touch);
  while (!in.empty()) {
    switch (in.take(1) % 9) {
      case 0: {  // an effect-data chunk
        const uint8_t bank = uint8_t(in.take(1)), entry = uint8_t(in.take(1));
        const uint32_t n = uint32_t(in.take(2)) % (kMaxChunk + 1);
        effect_register_data(place(in, n, kDataEnd), bank, entry, n);
        break;
      }
      case 1: {  // a description block
        // On a 16-byte boundary, as the descriptions' vectors need: up to 15 zero bytes lie
        // between the block and the gap.
        const uint32_t n = uint32_t(in.take(2)) % (kMaxChunk + 1);
        const uint32_t at = place(in, n, kDescriptionEnd);
        const uint32_t aligned = at & ~15u;
        if (at != aligned) {
          std::memmove(emu::to_ptr<uint8_t>(aligned), emu::to_ptr<uint8_t>(at), n);
          std::memset(emu::to_ptr<uint8_t>(aligned + n), 0, at - aligned);
        }
        effect_register_descriptions(at ? aligned : 0, n);
        break;
      }
      case 2: {
        const uint32_t id = uint32_t(in.take(4)), category = uint32_t(in.take(4));
        const uint16_t flags = uint16_t(in.take(2));
        const uint8_t kind = uint8_t(in.take(1));
        if (EffectInstance* e = effect_create(id, category)) {
          e->flags = flags;
          e->draw_kind = kind;
          if (kind & 0x80) e->draw = draw_id;
        }
        break;
      }
      case 3:
        if (passes++ < kMaxPasses) effect_update_all(int32_t(in.take(1) & 1));
        break;
      case 4:
        g_System.packet_cursor = kArenaBase;
        effect_draw_all();
        break;
      case 5:
        effect_end_category(uint32_t(in.take(4)));
        break;
      case 6:
        g_AreaState.area = uint16_t(in.take(2));
        if (areas++ < kMaxAreas) effect_area_start();
        break;
      case 7:
        effect_set_preroll_steps(uint16_t(in.take(1)));
        g_EffectManager.placed_effects = uint8_t(in.take(1) & 1);
        if (passes < kMaxPasses) effect_preroll();
        passes += 4;
        break;
      case 8:
        g_System.freeze[0] = uint32_t(in.take(4));
        effect_frame_setup();
        effect_frame_swap();
        break;
    }
    check_frames();
  }
  // The chunks' bytes are gone after each input, as the resource manager releases them.
  fuzz::zero_console(kDataEnd - kMaxChunk, kDataEnd);
  fuzz::zero_console(kDescriptionEnd - kMaxChunk, kDescriptionEnd);
  return 0;
}
