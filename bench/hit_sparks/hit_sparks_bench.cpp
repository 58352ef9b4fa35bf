// One update pass of family 12 over 50 style-2 impacts of multiplier 3 on a dusty material:
// each runs its emitter, which fills the 2,048-instance pool with dust, and the dust takes its
// first update in the same pass; in microseconds per pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx12_fields.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kImpacts = 50;
constexpr uint8_t kDustyMaterial = 2;

bool setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  g_EffectManager = EffectManager{};
  effect_register_families();
  g_AreaState.area = 0xB05;  // a 2,048-instance area
  effect_area_start();
  const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
  const auto blob = fixture::effect_blob(std::vector(18, list));
  uint32_t at = kChunkBase;
  for (uint8_t bank : {0, 2, 6}) {
    std::memcpy(emu::to_ptr<uint8_t>(at), blob.data(), blob.size());
    effect_register_data(at, bank, 0, uint32_t(blob.size()));
    at += (uint32_t(blob.size()) + 15) & ~15u;
  }
  for (uint32_t n = 0; n < 4; ++n) g_EffectManager.area_colours[n] = 0x60808080;
  return true;
}

bool make_impacts() {
  for (uint32_t i = 0; i < kImpacts; ++i) {
    EffectInstance* e = effect_create(0x000C0000, 0x4000);
    if (!e) return false;
    e->position = Vec4{100.0f + 10 * i, 0, 300, 1};
    e->prev_position = Vec4{0, 1, 0, 0};
    const fx12::SparkFields f{e};
    f.style() = 2;
    f.row() = kDustyMaterial;
    f.multiplier() = 3;
  }
  return true;
}

void BM_FiftyStyleTwoImpactsAndTheirDust(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("set-up");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    effect_kill_mask(0xffffffff);
    const bool made = make_impacts();
    state.ResumeTiming();
    if (!made) {
      state.SkipWithError("pool");
      return;
    }
    effect_update_all(0);
  }
}
BENCHMARK(BM_FiftyStyleTwoImpactsAndTheirDust)->Unit(benchmark::kMicrosecond);

}  // namespace
