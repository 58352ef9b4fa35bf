// The draw kinds' cost, in microseconds: stepping and drawing a 1,024-particle sprite pool
// (kind 11), drawing a dome of 16 rings by 32 points (kind 15) and drawing 200 curved trails of
// drawn count 8 (kind 5), each into a fresh frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// One shared set-up rebuilds console memory and the effect state and returns an instance whose
// draw kind is written straight into it; each benchmark then makes and fills the buffer that kind
// draws from. The timed loops start by rewinding the packet arena and emptying the lists, so an
// iteration writes over the records of the one before instead of adding to them. The byte counter
// is read from the cursor the last iteration left, so it has to be taken before anything else
// selects the arena again.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapAt = 0x400000;
constexpr uint32_t kParticles = 1024;

// The matrices take row vectors, with x and y scaled by 512 and z passed into w, so the divide
// gives 512x/z + 2048. A point at x -320 and z 1000 lands at 2048 - 163.84 = 1884.16. The clip
// plane columns give h(x - z), h(-x - z), h(y - z) and h(-y - z), all negative inside a 90 degree
// view; h is the root of one half so that the plane normals have length 1.
void camera() {
  Vu0SetMatrixRows(CameraScreenMatrix, {512, 0, 0, 0}, {0, 512, 0, 0}, {2048, 2048, 0, 1},
                   {0, 0, 640000, 0});
  Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0});
  const float h = std::sqrt(0.5f);
  Vu0SetMatrixRows(Vu0ClipPlaneMatrix, {h, -h, 0, 0}, {0, 0, h, -h}, {-h, -h, -h, -h},
                   {0, 0, 0, 0});
}

// Returns null when the static blocks or the instance cannot be made, and callers must then skip.
// The system object is reset before its fields are set, as the reset would wipe them, and the
// effect data is copied into console memory before it is registered by that address. The low half
// of the created id is 9, the number the data is registered under.
EffectInstance* setup(uint8_t kind) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  if (!sys_static_blocks_init()) return nullptr;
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
  const auto blob = fixture::effect_blob({{{0, 10}}});
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 9, 0, uint32_t(blob.size()));
  EffectInstance* e = effect_create(0x00ff0009, 1);
  if (!e) return nullptr;
  e->draw_kind = kind;
  e->colour = 0x80808080;
  e->position = Vec4{0, 0, 1000, 1};
  return e;
}

// A fresh arena and empty lists, as each frame starts.
void frame() {
  sys_arena_select();
  for (PrimList& l : g_PrimLists) prim_list_clear(&l);
}

// The bytes of records one frame writes, for the record.
void written(benchmark::State& state) {
  // The end is read before the arena is selected again, because selecting moves the cursor back to
  // the start. The difference is one frame's bytes, not the whole run's, since every iteration
  // rewinds first.
  const uint32_t end = g_System.packet_cursor;
  sys_arena_select();
  state.counters["bytes"] = double(end - g_System.packet_cursor);
}

// Has the signature particle_pool_each calls for each particle, and passes the life step's result
// back to it. It adds no motion of its own.
int32_t fade(ParticleEntry* p) { return particle_life_step(p); }

void BM_StepAndDrawSpritePool1024(benchmark::State& state) {
  EffectInstance* e = setup(11);
  if (!e || particle_pool_create(e, 6, kParticles) != 1) {
    state.SkipWithError("set-up");
    return;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  // Takes exactly as many particles as the pool was created for, so it is full when the timing
  // starts.
  for (uint32_t i = 0; i < kParticles; ++i) {
    auto* p = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
    p->head.life_max = 200;
    p->head.fade_in_step = 1;
    p->head.hold = 0xffff;
    p->frame = e->frame;
    p->colour = 0x80808080;
    p->scale = 4096;
    p->blend = 1;
    // A 32 by 32 grid spaced 20 apart, from (-320, -320) for i = 0 to (300, 300) for i = 1023. The
    // cast to signed comes before the subtraction: in unsigned arithmetic 0 - 16 would wrap to a
    // huge value.
    p->position = Vec4{float(int32_t(i % 32) - 16) * 20, float(int32_t(i / 32) - 16) * 20, 1000, 1};
  }
  for (auto _ : state) {
    frame();
    particle_pool_each(pool, fade);
    effect_draw_pool_sprites(e);
    benchmark::DoNotOptimize(g_System.packet_cursor);
  }
  written(state);
  state.counters["particles"] = double(kParticles);
}
BENCHMARK(BM_StepAndDrawSpritePool1024)->Unit(benchmark::kMicrosecond);

void BM_DrawDome16x32(benchmark::State& state) {
  EffectInstance* e = setup(15);
  if (!e || effect_draw_buffer_create(e, 15) != 1) {
    state.SkipWithError("set-up");
    return;
  }
  auto* b = emu::to_ptr<DomeBuffer>(e->buffer);
  // Sizes are held as powers of two: 1 << 4 gives the 16 rings and 1 << 5 the 32 points of each
  // ring.
  b->ring_exponent = 4;
  b->segment_exponent = 5;
  b->height = 40;
  b->base_radius = 60;
  b->axis = Vec4{0, 1, 0, 0};
  for (auto _ : state) {
    frame();
    effect_draw_k15(e);
    benchmark::DoNotOptimize(g_System.packet_cursor);
  }
  written(state);
}
BENCHMARK(BM_DrawDome16x32)->Unit(benchmark::kMicrosecond);

void BM_DrawCurvedTrails200(benchmark::State& state) {
  constexpr int kTrails = 200;
  EffectInstance* trails[kTrails];
  trails[0] = setup(5);
  if (!trails[0]) {
    state.SkipWithError("set-up");
    return;
  }
  // The first trail reuses the instance from the set-up; calling the set-up again would clear
  // console memory and the trails already made in it.
  for (int i = 0; i < kTrails; ++i) {
    EffectInstance* e = i == 0 ? trails[0] : effect_create(0x00ff0009, 1);
    if (!e || trail_create(e, 5u | 8u << 8 | 1u << 24) != 1) {
      state.SkipWithError("trails");
      return;
    }
    e->colour = 0x80808080;
    e->scale = 2048;
    auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
    // Writes nine points, 0 to 8, for a drawn count of 8. x grows by 5 a point and y by the square
    // of k, which bends the trail: trail 0 runs from (-300, -150) to (-260, -86).
    for (int k = 0; k <= 8; ++k)
      t->points.get()[k] = Vec4{float(i % 20 - 10) * 30 + 5.0f * float(k),
                                float(i / 20 - 5) * 30 + float(k * k), 1000, 1};
    trails[i] = e;
  }
  for (auto _ : state) {
    frame();
    for (EffectInstance* e : trails) effect_draw_trail_spline(e);
    benchmark::DoNotOptimize(g_System.packet_cursor);
  }
  written(state);
  state.counters["trails"] = double(kTrails);
}
BENCHMARK(BM_DrawCurvedTrails200)->Unit(benchmark::kMicrosecond);

}  // namespace
