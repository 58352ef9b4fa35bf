// One walking frame of a kind-0 dissolve over a synthetic 4,000-vertex model (four groups of
// 1,000 vertices on two joints) whose radius reaches about half of them: the vertex tests, the
// marks, the particles released and the pool's step; in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx04_world.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

// Builds a model and its vertex groups in console memory and hands them to the effect code through
// the callbacks of fx04_set_world. The callbacks and the benchmark share g_scene, which holds the
// dissolve state, the phase and the mark arrays. Each iteration removes the old effect, clears the
// marks and starts a new effect with the clock paused, then times only the update that follows.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapAt = 0x400000;
constexpr uint32_t kHeapBytes = 0x200000;
constexpr uint32_t kGroups = 4, kPerGroup = 1000;

// The pointers refer to console memory and are valid only after a successful set-up. The mark
// arrays are kept here so that the benchmark can clear them between iterations.
struct Scene {
  Fx04Enemy* enemy = nullptr;
  Fx04Object object;
  uint8_t phase = 0;
  uint16_t* flags[kGroups] = {};
  uint32_t owner = 0;
};
Scene g_scene;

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
  const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
  const auto blob = fixture::effect_blob(std::vector(14, list));
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 0, 0, uint32_t(blob.size()));

  Model* m = emu::console_static<Model>(1);
  Mat4* world = emu::console_static<Mat4>(2);
  if (!m || !world) return false;
  for (uint32_t j = 0; j < 2; ++j) {
    world[j].row[0] = Vec4{1, 0, 0, 0};
    world[j].row[1] = Vec4{0, 1, 0, 0};
    world[j].row[2] = Vec4{0, 0, 1, 0};
    // Joint 0 stands at the origin and joint 1 is 50 units above it, both unrotated.
    world[j].row[3] = Vec4{0, 50.0f * float(j), 0, 1};
  }
  m->joint_count = 2;
  m->world = emu::to_addr(world);
  g_scene.object.cls = 2;
  g_scene.object.model = m;
  Fx04Enemy* en = emu::console_static<Fx04Enemy>(1);
  auto* refs = emu::console_static<DissolveGroupRef>(kGroups);
  for (uint32_t g = 0; g < kGroups; ++g) {
    auto* group = emu::console_static<DissolveGroup>(1);
    float* p = emu::console_static<float>(3 * kPerGroup);
    uint8_t* joints = emu::console_static<uint8_t>(kPerGroup);
    g_scene.flags[g] = emu::console_static<uint16_t>(kPerGroup);
    for (uint32_t v = 0; v < kPerGroup; ++v) {
      // A ball of radius 100 wound in a spiral.
      const float t = float(g * kPerGroup + v) / float(kGroups * kPerGroup);
      // With the cube root, the share of vertices inside a radius grows with its cube. Radius 80
      // holds 0.8 cubed = 0.512 of 4,000, or 2,048 vertices: groups 0 and 1 whole and 48 of group
      // 2, before the joints move them.
      const float r = 100.0f * std::cbrt(t), a = 97.0f * t, b = 41.0f * t;
      p[3 * v] = r * std::sin(a) * std::cos(b);
      p[3 * v + 1] = r * std::sin(a) * std::sin(b);
      p[3 * v + 2] = r * std::cos(a);
      // Even vertices get 0 and odd ones 4, that is joint 0 or 1 shifted left by two bits.
      joints[v] = uint8_t((v & 1) << 2);
    }
    group->count = kPerGroup;
    group->positions = p;
    group->joints = joints;
    refs[g].flags = g_scene.flags[g];
    refs[g].group = group;
  }
  en->group_count = kGroups;
  en->groups = refs;
  en->dissolve_radius = 80;  // reaches about half of the ball's vertices
  g_scene.enemy = en;
  g_scene.owner = emu::to_addr(emu::console_static<uint8_t>(16));
  Fx04World w;
  // None of the callbacks uses the address it is given; they all answer from g_scene. Being
  // global, it outlives the set-up, so nothing needs capturing.
  w.object = [](uint32_t, Fx04Object* out) {
    *out = g_scene.object;
    return true;
  };
  w.enemy = [](uint32_t) { return g_scene.enemy; };
  w.dispose_phase = [](uint32_t) { return g_scene.phase; };
  w.set_dispose_phase = [](uint32_t, uint8_t p) { g_scene.phase = p; };
  fx04_set_world(w);
  return true;
}

void BM_KindZeroDissolveWalk4000(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("set-up");
    return;
  }
  // Taken after the set-up, so rewinding to it keeps whatever the set-up placed in the arena.
  const uint32_t arena_start = g_System.packet_cursor;
  for (auto _ : state) {
    state.PauseTiming();
    effect_kill_mask(0xffffffff);
    // Frame memory is not freed: each frame starts the arena and the ordering tables afresh.
    g_System.packet_cursor = arena_start;
    ot_begin_frame(0);
    // Marks left by the previous iteration would change the work of the next one.
    for (uint16_t* f : g_scene.flags) std::memset(f, 0, kPerGroup * sizeof(uint16_t));
    EffectInstance* e = effect_create(0x00040000, 0x8000000);
    if (!e) {
      state.SkipWithError("pool");
      return;
    }
    e->owner = emu::cptr<GameObject>(g_scene.owner);
    // Set again each time, because the effect can change the phase through its callback.
    g_scene.phase = 4;
    // The radius is held back during the untimed first update and restored afterwards, so the
    // timed update is the first with vertices in reach. The value 80 survives the cast to 16 bits.
    const int32_t radius = g_scene.enemy->dissolve_radius;
    g_scene.enemy->dissolve_radius = 0;
    effect_update_all(0);  // the start, reaching nothing
    g_scene.enemy->dissolve_radius = int16_t(radius);
    state.ResumeTiming();
    effect_update_all(0);
  }
}
BENCHMARK(BM_KindZeroDissolveWalk4000)->Unit(benchmark::kMicrosecond);

}  // namespace
