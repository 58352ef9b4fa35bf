// libFuzzer target over lists of family-11 placed records: any kind, any parameter bytes and
// position, a player of any gauge shortfall, power bit and place, any game flags of the family,
// then 60 update passes, with the family's own draws (columns, shafts, flashes and domes) after
// the first two and the last, into an arena that ends where the console address space has a
// gap. A read past a record, a table or a pool, or a write past the arena, faults under
// AddressSanitizer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_world.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kHeapBase = 0x800000;
constexpr uint32_t kHeapBytes = 4u << 20;
constexpr uint32_t kResidentBase = kHeapBase + kHeapBytes;
constexpr int kPasses = 60;
constexpr uint32_t kMaxRecords = 12;
constexpr uint32_t kFlags[] = {455, 483, 3198, 3199, 1, 2};
constexpr uint32_t kArenaEnd = emu::kVu1Base + emu::kVu1Size;
constexpr uint32_t kArenaBytes = 0x4000;

Fx11Player g_player;

void register_banks() {
  const std::vector<uint8_t> blob =
      fixture::effect_blob(std::vector<std::vector<fixture::EffectFrame>>(
          24, {fixture::EffectFrame{0, 2}, fixture::EffectFrame{0, 1, true}}));
  const uint32_t at = kDataEnd - uint32_t(blob.size());
  std::memcpy(emu::to_ptr<uint8_t>(at), blob.data(), blob.size());
  for (uint8_t bank : {0, 1, 2, 4}) effect_register_data(at, bank, 0, uint32_t(blob.size()));
}

// A camera at the origin looking along +z; the placed records lie around it.
void camera() {
  Vu0SetMatrixRows(CameraScreenMatrix, {512, 0, 0, 0}, {0, 512, 0, 0}, {2048, 2048, 0, 1},
                   {0, 0, 640000, 0});
  Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0});
}

void draw_own() {
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    EffectRoutine draw = effect_routine(e->draw);
    if (!draw) continue;
    g_System.packet_cursor = kArenaEnd - kArenaBytes;
    g_System.packet_end = kArenaEnd;
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    draw(e);
    if (g_System.packet_cursor > kArenaEnd) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    progress_init();
    Fx11World w;
    w.player = [](Fx11Player* out) {
      *out = g_player;
      return true;
    };
    fx11_set_world(w);
    g_System = SystemObject{};
    sys_static_blocks_init();
    prim_lists_init();
    camera();
    return true;
  }();
  (void)once;
  fuzz::Reader in{data, size};
  g_System = SystemObject{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapBytes);
  g_System.resident_top = kResidentBase;
  g_EffectManager = EffectManager{};
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  register_banks();
  g_player = Fx11Player{};
  g_player.gauge_need = int32_t(in.take(2));
  const uint8_t bits = uint8_t(in.take(1));
  g_player.sound_flags = bits & 1;
  g_player.position = Vec4{float(int8_t(in.take(1))) * 8, 0, float(int8_t(in.take(1))) * 8, 1};
  for (uint32_t i = 0; i < 6; ++i) {
    if (bits >> (i + 1) & 1)
      game_flag_set(kFlags[i]);
    else
      game_flag_clear(kFlags[i]);
  }
  std::vector<PlacedEffectRecord> list;
  while (!in.empty() && list.size() < kMaxRecords) {
    PlacedEffectRecord r{};
    r.id = 11u << 16 | uint32_t(in.take(1)) << 24;
    r.x = float(int8_t(in.take(1)));
    r.z = float(int8_t(in.take(1)));
    for (uint8_t& b : r.parameters) b = uint8_t(in.take(1));
    list.push_back(r);
  }
  PlacedEffectRecord end{};
  end.id = 0xff;
  list.push_back(end);
  effect_spawn_list(list.data());
  for (int i = 0; i < kPasses; ++i) {
    effect_frame_reset();
    effect_update_all(0);
    // After the set-ups and at the end: most described kinds live only a few passes.
    if (i < 2 || i == kPasses - 1) draw_own();
  }
  return 0;
}
