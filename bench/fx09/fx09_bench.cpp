// A family-9 height sweep over a 64-point model whose joints stand from the feet to 630 above
// them: 22 steps of lighting, then the flames burning with their embers; in microseconds per
// frame over the first 60 frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_world.h"
#include "game/effect/joint_position.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

// Set-up builds a bare model in console memory, with a world matrix, a joint word and a list entry
// for each point, and describes it in two views kept in g_scene. The effect code reaches the model
// through two installed readers, which copy out those views whichever object they are asked about.
// Every iteration kills what the last sweep left and spawns a new one off the clock, then times a
// fixed run of updates.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapAt = 0x400000;
constexpr uint32_t kHeapBytes = 0x200000;
constexpr uint32_t kPoints = 64;
constexpr int kFrames = 60;

// The readers capture nothing, so what they answer with has to live at file scope. Both views must
// describe the same model and joint lists, or the two readers would disagree about where a joint
// is.
struct Scene {
  FxObjectView view;
  JointObjectView joints;
  GameObject* object = nullptr;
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
  effect_register_data(kChunkBase, 3, 0, uint32_t(blob.size()));
  effect_pool_build(1024);

  Model* m = emu::console_static<Model>(1);
  Mat4* world = emu::console_static<Mat4>(kPoints);
  auto* specs = emu::console_static<uint32_t>(kPoints);
  auto* list0 = emu::console_static<uint8_t>(kPoints + 1);
  auto* lists = emu::console_static<uint32_t>(4);
  // Anything in console memory stands for the object: the readers below answer for it.
  auto* object = emu::console_static<uint8_t>(16);
  // One check covers every allocation before the first write to any of them.
  if (!m || !world || !specs || !list0 || !lists || !object) return false;
  for (uint32_t j = 0; j < kPoints; ++j) {
    world[j].row[0] = Vec4{1, 0, 0, 0};
    world[j].row[1] = Vec4{0, 1, 0, 0};
    world[j].row[2] = Vec4{0, 0, 1, 0};
    // Height rises by 10 a joint while x repeats every four, so the joints zigzag upwards: joint 5
    // is at (10, 50, 0) and joint 63 at (30, 630, 0).
    world[j].row[3] = Vec4{float(j % 4) * 10.0f, 10.0f * float(j), 0, 1};
    // The joint index sits in the low bits, below the 0x8000 flag, and its lowest two bits are
    // repeated from bit 16 up. Joint 5 gives 0x18005 and joint 63 gives 0x3803f.
    specs[j] = 0x8000 | j | (j & 3) << 16;
    list0[j] = uint8_t(j);
  }
  // Closes the list, which is why it was allocated one byte longer than the point count. Indices
  // end at 63, so none can be mistaken for the end mark.
  list0[kPoints] = 0x80;
  // All four list slots share the same list, so whichever one is chosen covers every joint.
  lists[0] = lists[1] = lists[2] = lists[3] = emu::to_addr(list0);
  m->joint_count = kPoints;
  m->world = emu::to_addr(world);
  g_scene.object = reinterpret_cast<GameObject*>(object);
  g_scene.view.object_class = 2;
  g_scene.view.flags = 0x3;
  g_scene.view.model = m;
  g_scene.view.joint_point_count = kPoints;
  g_scene.view.joint_points = emu::to_addr(specs);
  g_scene.view.joint_lists = emu::to_addr(lists);
  g_scene.joints.model = m;
  g_scene.joints.joint_lists = emu::to_addr(lists);
  Fx09World w;
  // Reports success for any object, without looking at the pointer.
  w.object = [](const GameObject*, FxObjectView* out) {
    *out = g_scene.view;
    return true;
  };
  fx09_set_world(w);
  joint_position_set_reader([](const GameObject*, JointObjectView* out) {
    *out = g_scene.joints;
    return true;
  });
  return true;
}

void BM_Fx09Sweep(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("no console memory");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Without this the sweeps of successive iterations would pile up and each would be timed with
    // the flames of those before it.
    effect_kill_mask(0xffffffff);
    if (!fx09_spawn_joint_a(g_scene.object, 0, 40)) {
      state.SkipWithError("no sweep");
      return;
    }
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) effect_update_all(0);
  }
  // The library multiplies the 60 frames by the iteration count and divides by the time, and the
  // inversion turns that into time per frame. An iteration of 6 ms would show as 100 microseconds.
  state.counters["per_frame"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fx09Sweep)->Unit(benchmark::kMicrosecond);

}  // namespace
