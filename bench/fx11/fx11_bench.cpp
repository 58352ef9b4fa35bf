// A family-11 swarm and flock of 256 particles each, placed and stepped over 60 frames (the
// swarm scatters at once, the flock follows the player); in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../support/effect_world.h"
#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_world.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

// The swarm and the flock are placed the way an area places its effects, from a list of records,
// instead of by a direct spawn call. Set-up runs once and installs a reader for the player; every
// iteration then clears the old effects and places both again off the clock, and only the updates
// are timed.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint16_t kParticles = 256;
constexpr int kFrames = 60;

bool setup() {
  if (!bench::effect_world(0x100)) return false;
  const std::vector<fixture::EffectFrame> list = {{0, 3}, {0, 1, true}};
  const auto blob = fixture::effect_blob(std::vector(14, list));
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 0, 0, uint32_t(blob.size()));
  effect_pool_build(64);
  Fx11World w;
  // The player is reported at the same place on every call, so the flock has a still target.
  w.player = [](Fx11Player* out) {
    *out = Fx11Player{};
    out->joint11 = Vec4{10, 20, 10, 1};
    return true;
  };
  fx11_set_world(w);
  return true;
}

// The id holds the kind in its top byte and the family, 11, in the byte below: kind 16 gives
// 0x100b0000.
PlacedEffectRecord record(uint8_t kind, uint8_t mode) {
  PlacedEffectRecord r{};
  r.id = 11u << 16 | uint32_t(kind) << 24;
  r.parameters[3] = mode;
  // The count is a 16-bit value, so it fills exactly bytes 4 and 5 of the parameters.
  std::memcpy(r.parameters + 4, &kParticles, 2);
  r.parameters[8] = 60;
  r.parameters[12] = 80;
  return r;
}

void BM_Fx11SwarmAndFlock(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("no console memory");
    return;
  }
  PlacedEffectRecord list[3] = {record(16, 1 << 2), record(17, 1), {}};
  // The third record only ends the list, which is why two placed effects are expected below.
  list[2].id = 0xff;
  for (auto _ : state) {
    state.PauseTiming();
    effect_kill_mask(0xffffffff);
    // Run untimed, so the first update after the kill is not charged to the new effects.
    effect_update_all(0);
    if (effect_spawn_list(list) != 2) {
      state.SkipWithError("not placed");
      return;
    }
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) effect_update_all(0);
  }
  state.counters["per_frame"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fx11SwarmAndFlock)->Unit(benchmark::kMicrosecond);

}  // namespace
