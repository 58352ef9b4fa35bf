// libFuzzer target over the appearance effects and the smoke-and-debris bursts: a list of
// operations that register effect data for their banks (frame-list offsets as the bytes give
// them), register description blocks (the puffs' colour tables are read inside them), spawn
// bursts with any packed word, category and direction, spawn gates and pillars, and run update
// and draw passes. Chunks end where the console address space has a gap, so a read past a
// chunk's end faults; the pillar's records must stay inside the arena.
#include <cstdint>
#include <cstring>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/menu/scroll_layer.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kDescriptionEnd = emu::kVu0Base + emu::kVu0Size;
constexpr uint32_t kMaxChunk = emu::kVu0Size;
constexpr uint32_t kHeapBase = 0x800000;
constexpr uint32_t kHeapBytes = 4u << 20;
constexpr uint32_t kResidentBase = kHeapBase + kHeapBytes;
constexpr uint32_t kBuckets = 0x1F00000;
constexpr uint32_t kArenaBase = 0x2000000;
constexpr uint32_t kArenaBytes = 0x40000;
constexpr uint32_t kObject = 0x1E00000;
constexpr int kMaxPasses = 200;

uint32_t place(fuzz::Reader& in, uint32_t n, uint32_t end) {
  if (n == 0) return 0;
  const uint32_t at = end - n;
  uint8_t* p = emu::to_ptr<uint8_t>(at);
  for (uint32_t i = 0; i < n; ++i) p[i] = uint8_t(in.take(1));
  return at;
}

float small_float(fuzz::Reader& in) { return float(int16_t(in.take(2))) / 16.0f; }

void camera() {
  CameraScreenMatrix = Mat4{};
  CameraScreenMatrix.row[0] = Vec4{1, 0, 0, 0};
  CameraScreenMatrix.row[1] = Vec4{0, 1, 0, 0};
  CameraScreenMatrix.row[2] = Vec4{0, 0, 1, 0};
  CameraScreenMatrix.row[3] = Vec4{2048, 2048, 4000, 1};
  CameraClipMatrix = Mat4{};
  CameraClipMatrix.row[0] = Vec4{0.001f, 0, 0, 0};
  CameraClipMatrix.row[1] = Vec4{0, 0.001f, 0, 0};
  CameraClipMatrix.row[2] = Vec4{0, 0, 0.0001f, 0};
  CameraClipMatrix.row[3] = Vec4{0, 0, 0, 1};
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
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapBytes);
  g_System.resident_top = kResidentBase;
  prim_list_init(&g_PrimLists[kPrimListMain], kBuckets, 1024);
  prim_list_clear(&g_PrimLists[kPrimListMain]);
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  camera();
  g_ScrollLayers = UvRectList{};
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  int passes = 0;
  while (!in.empty()) {
    switch (in.take(1) % 6) {
      case 0: {  // an effect-data chunk for one of the families' banks
        static constexpr uint8_t kBanks[] = {0, 2, 3, 4, 35};
        const uint8_t bank = kBanks[in.take(1) % sizeof kBanks];
        const uint32_t n = uint32_t(in.take(2)) % (kMaxChunk + 1);
        effect_register_data(place(in, n, kDataEnd), bank, 0, n);
        break;
      }
      case 1: {  // a description block, on a 16-byte boundary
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
      case 2: {  // a burst
        const uint32_t category = uint32_t(in.take(4)), packed = uint32_t(in.take(4));
        const Vec4 at{small_float(in), small_float(in), small_float(in), 1};
        const Vec4 direction{small_float(in), small_float(in), small_float(in), 0};
        fx15_spawn(category, packed, &at, (in.take(1) & 1) ? &direction : nullptr);
        break;
      }
      case 3: {  // a gate on an object read with the default reader, or a pillar
        const float a = small_float(in), b = small_float(in), c = small_float(in);
        if (in.take(1) & 1) {
          fx13_spawn_on_enemy(reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(kObject)),
                              int32_t(in.take(1) & 1), a, b, c);
        } else {
          const Vec4 at{a, b, c, 1};
          fx14_spawn_custom(&at, uint8_t(in.take(1)), small_float(in));
        }
        break;
      }
      case 4:
        // Each pass is a frame: the scroll-layer list starts empty, as the system frame has it.
        g_ScrollLayers = UvRectList{};
        if (passes++ < kMaxPasses) effect_update_all(0);
        break;
      case 5: {
        const uint32_t room = uint32_t(in.take(2)) % kArenaBytes;
        g_System.packet_cursor = kArenaBase;
        g_System.packet_end = kArenaBase + room;
        effect_draw_all();
        if (g_System.packet_cursor > g_System.packet_end) __builtin_trap();
        prim_list_clear(&g_PrimLists[kPrimListMain]);
        break;
      }
    }
  }
  fuzz::zero_console(kDataEnd - kMaxChunk, kDataEnd);
  fuzz::zero_console(kDescriptionEnd - kMaxChunk, kDescriptionEnd);
  return 0;
}
