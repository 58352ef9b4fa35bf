// 200 orbs with their glows and trails: 60 frames of wandering, then the player draws them all
// in (until every orb and companion has gone or 240 frames passed); in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_world.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

// Console memory and the effect data are set up once, then every iteration spawns a new set of
// orbs off the clock and times both phases. No call starts the drawing in: the player reader
// copies g_drawing whenever it is asked, so flipping the flag changes the phase. Frames are
// counted as they run, since the second phase has no fixed length.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapAt = 0x400000;
constexpr uint32_t kHeapBytes = 0x200000;
constexpr int kOrbs = 200, kWanderFrames = 60, kDrawFrames = 240;

bool g_drawing = false;

bool setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  if (!sys_static_blocks_init()) return false;
  sys_arena_select();
  ot_begin_frame(0);
  g_EffectManager = EffectManager{};
  effect_register_families();
  g_AreaState.area = 0x100;
  effect_area_start();
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), kHeapBytes);
  const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 1, true}};
  const auto blob = fixture::effect_blob(std::vector(10, list));
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  for (uint8_t bank : {1, 2, 3}) effect_register_data(kChunkBase, bank, 0, uint32_t(blob.size()));
  effect_pool_build(1024);
  Fx06World w;
  w.player = [](Fx06Player* out) {
    *out = Fx06Player{};
    out->hp = out->hp_max = 1000;
    out->drawing = g_drawing;
    return true;
  };
  fx06_set_world(w);
  return true;
}

void BM_Fx06WanderAndDrawIn(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("no console memory");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The last iteration may have stopped at its frame limit with orbs still alive, so the
    // leftovers are killed and one update is run before the new spawn, all untimed.
    effect_kill_mask(0xffffffff);
    effect_update_all(0);
    // The iteration before left this true, and the orbs would skip their wandering if it stayed
    // so.
    g_drawing = false;
    // Orbs stand on a 20 by 10 grid. The type byte cycles through 0 to 2, and every seventh orb
    // also gets the top bit: orb 7 has 0x81 and orb 21 has 0x80.
    for (int i = 0; i < kOrbs; ++i)
      fx06_spawn(Vec4{float(i % 20) * 40 - 400, 50, float(i / 20) * 40 - 200, 1},
                 uint8_t(i % 3 | (i % 7 == 0 ? 0x80 : 0)), 2000);
    state.ResumeTiming();
    for (int f = 0; f < kWanderFrames; ++f, ++frames) effect_update_all(0);
    g_drawing = true;
    // Stops early once the active list is empty, so an iteration counts between 60 and 300 frames.
    for (int f = 0; f < kDrawFrames && g_EffectManager.active_head; ++f, ++frames)
      effect_update_all(0);
  }
  // The rate is frames per second, and inverting it gives the time of one frame.
  state.counters["per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fx06WanderAndDrawIn)->Unit(benchmark::kMicrosecond);

}  // namespace
