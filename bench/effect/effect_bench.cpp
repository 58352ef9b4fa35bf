// One in-area frame of the effect manager over 2,048 live instances: the update pass (a trivial
// routine, frame steps through a looping list and moves) and the draw pass (a trivial draw
// routine), in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/stage/area_state.h"

namespace {

// Fills the effect manager with instances that use two tiny routines, so the time measured is
// mostly the manager's own passes. One benchmark runs a whole frame with set-up, swap, update and
// draw; the other runs the update alone, and both start from the same set-up.
constexpr uint32_t kInstances = 2048;
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kArenaBase = 0x800000;

void touch(EffectInstance* e) { e->family_word += 1; }
// Takes 16 bytes of packet memory per instance: 2,048 of them use 32,768 bytes, well inside the
// 0x100000 bytes the benchmark grants.
void draw(EffectInstance* e) {
  benchmark::DoNotOptimize(e->frame->image);
  g_System.packet_cursor += 16;
}

// Runs anew for each benchmark call and clears console memory, so movement from an earlier run
// does not carry over.
bool setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  g_EffectManager = EffectManager{};
  effect_register_families();
  g_AreaState.area = 0xB05;  // a 2,048-instance area
  effect_area_start();
  const auto blob = fixture::effect_blob({{{0, 3}, {1, 2}, {2, 4}, {0, 3, true}}});
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 9, 0, uint32_t(blob.size()));
  // Instances hold numeric ids rather than function pointers, so both routines need an id before
  // the loop.
  const uint32_t update = effect_routine_id(touch), draw_id = effect_routine_id(draw);
  for (uint32_t i = 0; i < kInstances; ++i) {
    // The mask cycles through eight single bits, 1 to 128, giving 256 instances each.
    EffectInstance* e = effect_create(0x00ff0009, 1u << (i % 8));
    if (!e) return false;
    e->flags = kEffectVisible | kEffectFrameStep | kEffectMove;
    e->velocity = Vec4{0.5f, 0.25f, -0.5f, 0};
    e->acceleration = Vec4{0, -0.01f, 0, 0};
    e->update = update;
    e->draw = draw_id;
  }
  return true;
}

void BM_UpdateAndDraw2048Effects(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("pool");
    return;
  }
  for (auto _ : state) {
    // Without this rewind the draw routine would push the cursor further on every iteration.
    g_System.packet_cursor = kArenaBase;
    g_System.packet_end = kArenaBase + 0x100000;
    effect_frame_setup();
    effect_frame_swap();
    effect_update_all(0);
    effect_draw_all();
  }
  state.counters["instances"] = double(kInstances);
}
BENCHMARK(BM_UpdateAndDraw2048Effects)->Unit(benchmark::kMicrosecond);

void BM_Update2048Effects(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("pool");
    return;
  }
  // No rewind is needed here, as touch leaves the packet cursor alone and nothing is drawn.
  for (auto _ : state) effect_update_all(0);
}
BENCHMARK(BM_Update2048Effects)->Unit(benchmark::kMicrosecond);

}  // namespace
