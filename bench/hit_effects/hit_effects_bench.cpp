// One frame of three direction-7 hits on a struck object (180 drops of family 5, just past
// their set-up): the update pass and the draw pass, in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx05_world.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Times one update and one draw of freshly spawned hit drops. setup lays out the effect data, a
// four-joint model and the heap at fixed console addresses, and installs a world callback that
// describes the struck object. Each iteration then discards the old drops and spawns new ones with
// the clock stopped, so the timed passes meet drops of the same age.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kStruck = 0x200000;  // only its view is read
constexpr uint32_t kModel = 0x210000;
constexpr uint32_t kJoints = 0x220000;
constexpr uint32_t kHeapAt = 0x400000;
constexpr uint32_t kHits = 3;
// The shift binds tighter than the or: 0x80000 | 0x70000 = 0xF0000.
constexpr uint32_t kDirection7 = 0x80000 | 7 << 16;

// Global because the world callback copies it out after setup has returned.
Fx05Object g_struck;

void camera() {
  // Takes (x, y, z, 1) to (512x + 2048z, 512y + 2048z, 640000, z). After division by the last
  // term, (0, 100, 1000) falls at (2048, 2099.2) with depth 640.
  Vu0SetMatrixRows(CameraScreenMatrix, {512, 0, 0, 0}, {0, 512, 0, 0}, {2048, 2048, 0, 1},
                   {0, 0, 640000, 0});
  Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0});
  const float h = std::sqrt(0.5f);
  // With rows weighted by x, y and z, the results are h(x - z), -h(x + z), h(y - z) and -h(y + z).
  // None is positive while |x| and |y| stay within z, a 90-degree view.
  Vu0SetMatrixRows(Vu0ClipPlaneMatrix, {h, -h, 0, 0}, {0, 0, h, -h}, {-h, -h, -h, -h},
                   {0, 0, 0, 0});
}

bool setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  if (!sys_static_blocks_init()) return false;
  sys_arena_select();
  ot_clear_all();
  ot_begin_frame(0);
  prim_lists_init();
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  g_AreaState.area = 0x200;
  effect_register_families();
  effect_area_start();
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), 0x200000);
  camera();
  const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
  const auto blob = fixture::effect_blob(std::vector(24, list));
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 0, 0, uint32_t(blob.size()));
  Model* m = emu::to_ptr<Model>(kModel);
  *m = Model{};
  Mat4* j = emu::to_ptr<Mat4>(kJoints);
  for (uint32_t i = 0; i < 4; ++i)
    j[i] = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 100 + 10.0f * i, 1000, 1}}};
  m->root = j[0];
  m->joint_count = 4;
  m->world = kJoints;
  g_struck = Fx05Object{};
  g_struck.cls = 2;
  g_struck.kind = 3;
  g_struck.position = Vec4{0, 0, 1000, 1};
  g_struck.prev_position = g_struck.position;
  g_struck.model = m;
  Fx05World w;
  // Answers for the kStruck address alone; any other object is reported as not found.
  w.object = [](uint32_t object, Fx05Object* out) {
    if (object != kStruck) return false;
    *out = g_struck;
    return true;
  };
  fx05_set_world(w);
  return true;
}

// Gives the draw pass a newly selected arena and empty primitive lists, so output does not pile up
// across iterations.
void frame() {
  sys_arena_select();
  for (PrimList& l : g_PrimLists) prim_list_clear(&l);
}

void BM_ThreeDirection7HitsUpdateAndDraw(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("set-up");
    return;
  }
  GameObject* struck = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(kStruck));
  uint32_t live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    effect_kill_mask(0xffffffff);
    // Runs the killed instances through an update before the new hits are spawned.
    effect_update_all(0);
    for (uint32_t i = 0; i < kHits; ++i) fx05_spawn_on_hit(struck, nullptr, kDirection7);
    effect_update_all(0);  // the set-ups
    // Restarted each iteration, so the counter reports the last batch: 180 drops would be 60 per
    // hit.
    live = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++live;
    frame();
    state.ResumeTiming();
    effect_update_all(0);
    effect_draw_all();
  }
  state.counters["instances"] = double(live);
}
BENCHMARK(BM_ThreeDirection7HitsUpdateAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
