// The appearance gate's scan over a 60-joint model whose joints all cross the gate, with its
// 500-particle pool kept full: one emitting frame (60 segment tests against the gate's two
// triangles) and one particle step, in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_common.h"
#include "game/effect/fx13_routines.h"
#include "game/effect/fx13_world.h"
#include "game/flow/heap.h"

namespace {

constexpr uint32_t kJoints = 60;
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapBase = 0x400000;
constexpr uint32_t kHeapBytes = 4u << 20;

Fx13Owner g_owner;

bool read_owner(uint32_t, Fx13Owner* out) {
  *out = g_owner;
  return true;
}

EffectInstance* setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapBytes);
  g_System.resident_top = kHeapBase + kHeapBytes;
  g_EffectManager = EffectManager{};
  effect_register_families();
  effect_area_start();
  std::vector<std::vector<fixture::EffectFrame>> lists(18, {{0, 3}, {0, 1, true}});
  const auto blob = fixture::effect_blob(lists);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 2, 0, uint32_t(blob.size()));
  effect_register_data(kChunkBase, 4, 0, uint32_t(blob.size()));

  auto* model = emu::console_static<Model>(1);
  auto* world = emu::console_static<Mat4>(kJoints);
  for (uint32_t j = 0; j < kJoints; ++j) {
    world[j].row[0] = Vec4{1, 0, 0, 0};
    world[j].row[1] = Vec4{0, 1, 0, 0};
    world[j].row[2] = Vec4{0, 0, 1, 0};
    world[j].row[3] = Vec4{float(j % 10) * 6 - 30, float(j / 10) * 12 + 5, 20, 1};
  }
  model->joint_count = kJoints;
  model->world = emu::to_addr(world);
  g_owner.model = model;
  g_owner.kind = 5;
  fx13_set_world(Fx13World{read_owner});
  auto* object = static_cast<GameObject*>(emu::console_static_bytes(1024, 16));
  fx13_spawn_on_enemy(object, 0, 100, 80, 100);
  for (int f = 0; f < 60; ++f) effect_update_all(0);
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x000D0002) return e;
  return nullptr;
}

void BM_GateScanFrame60JointsFullPool(benchmark::State& state) {
  EffectInstance* scan = setup();
  if (!scan) {
    state.SkipWithError("no scan");
    return;
  }
  for (auto _ : state) {
    // Every frame an emitting one: 60 new particles a frame keep the pool full.
    scan->state[0] = 0;
    fx13::fields<fx13::GateFields>(scan).counter = 110;
    fx13_scan_step(scan);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GateScanFrame60JointsFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
