// sb06's warp sparkles: a whole departure's worth (one added every other frame over 32 frames),
// stepped from birth until the last has aged out.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/object/hit_volume.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/player/sb06.h"

namespace {

constexpr uint32_t kHeapBytes = 0x100000;
constexpr int kWarpFrames = 32;
constexpr int kAgeFrames = 33;

void BM_Sb06ParticleUpdateFullWarp(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  hit_volume_pool_init();
  obj_manager_init();
  void* buffer = emu::console_static_bytes(kHeapBytes, 16);
  if (!buffer) {
    state.SkipWithError("console memory");
    return;
  }
  heap_init(game_heap(), buffer, kHeapBytes);
  // The warp object takes the first stage row: the table gives its kind no row of its own.
  std::vector<ObjectDescriptor> rows;
  for (const ObjectDescriptor* r = obj_descriptor_table(5); r->cls != kDescriptorEnd; ++r)
    rows.push_back(*r);
  ObjectDescriptor warp_row = rows.front();
  warp_row.kind = 40;
  rows.insert(rows.begin(), warp_row);
  rows.push_back(ObjectDescriptor{kDescriptorEnd});
  obj_descriptor_install(5, rows.data());
  GameObject* warp = obj_create(ObjectCreateParams{5, 40, 0, 0, 0, 0, 0});
  if (!warp) {
    state.SkipWithError("warp object");
    return;
  }
  uint64_t updates = 0;
  for (auto _ : state) {
    for (int f = 0; f < kWarpFrames + kAgeFrames; ++f) {
      if (f < kWarpFrames && (f & 1)) sb06_particle_add();
      sb06_particle_update();
      ++updates;
    }
    if (sb06_particle_count() != 0) state.SkipWithError("sparkles left");
  }
  state.counters["updates"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
  obj_descriptor_install(5, nullptr);
}
BENCHMARK(BM_Sb06ParticleUpdateFullWarp);

}  // namespace
