// libFuzzer target over lists of family-11 placed records: any kind, any parameter bytes and
// position, a player of any gauge shortfall, power bit and place, any game flags of the family,
// then 60 update passes. A read past a record, a table or a pool faults under
// AddressSanitizer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_world.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"

namespace {

constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kHeapBase = 0x800000;
constexpr uint32_t kHeapBytes = 4u << 20;
constexpr uint32_t kResidentBase = kHeapBase + kHeapBytes;
constexpr int kPasses = 60;
constexpr uint32_t kMaxRecords = 12;
constexpr uint32_t kFlags[] = {455, 483, 3198, 3199, 1, 2};

Fx11Player g_player;

void register_banks() {
  const std::vector<uint8_t> blob =
      fixture::effect_blob(std::vector<std::vector<fixture::EffectFrame>>(
          24, {fixture::EffectFrame{0, 2}, fixture::EffectFrame{0, 1, true}}));
  const uint32_t at = kDataEnd - uint32_t(blob.size());
  std::memcpy(emu::to_ptr<uint8_t>(at), blob.data(), blob.size());
  for (uint8_t bank : {0, 1, 2, 4}) effect_register_data(at, bank, 0, uint32_t(blob.size()));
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
  }
  return 0;
}
