// Area 0x111's blade particles, in microseconds: one frame of the effect with its pool of 1,024
// particles full (each frame's emission finds no free entry), all 1,024 stepped.
#include <benchmark/benchmark.h>

#include <cstring>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/area/ascr_111.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"

namespace {

// Times ascr_111_particles on one effect instance built by hand in emulated console memory. The
// set-up resets the global state, registers the effect data, lays out an owner with its model and
// part, then creates the instance and runs the routine until its pool has no free entry. The
// benchmark calls the same routine on that instance, so the timed frames carry on from the
// warm-up. Chunk, actor block and heap sit at fixed addresses and must not grow into each other.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kActorAt = 0x180000;
constexpr uint32_t kHeapAt = 0x400000;
constexpr uint32_t kJoints = 48;

EffectInstance* setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  if (!sys_static_blocks_init()) return nullptr;
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  g_AreaState.area = 0xB05;
  effect_register_families();
  effect_area_start();
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), 0x400000);
  // Four looping frame lists: the particles never run out of frames.
  std::vector<std::vector<fixture::EffectFrame>> lists(4, {{0, 4}, {1, 4}, {0, 2, true}});
  const auto blob = fixture::effect_blob(lists);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  // The numbers 0x1a and 1 come back as the two low bytes of the id 0x00ff011a given to
  // effect_create; change them together.
  effect_register_data(kChunkBase, 0x1a, 1, uint32_t(blob.size()));
  // The actor with a jointed model and its blade part.
  auto* block = emu::to_ptr<uint8_t>(kActorAt);
  auto* actor = reinterpret_cast<GameObject*>(block);
  auto* part = reinterpret_cast<PartObject*>(block + sizeof(GameObject));
  // Object, part, model and joint matrices lie back to back in one block. The matrices must stay
  // in console memory because the model keeps their console address, not a pointer.
  auto* model = reinterpret_cast<Model*>(block + sizeof(GameObject) + sizeof(PartObject));
  auto* joints = reinterpret_cast<Mat4*>(reinterpret_cast<uint8_t*>(model) + sizeof(Model));
  actor->class_id = 2;
  actor->kind = 0x1d;
  actor->model = model;
  model->joint_count = kJoints;
  model->world = emu::to_addr(joints);
  // Unrotated joints stacked one unit apart, from height 10434 at joint 0 to 10481 at joint 47.
  for (uint32_t k = 0; k < kJoints; ++k)
    joints[k] = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {11800, 10434.0f + k, 11800, 1}}};
  part->class_id = 4;
  part->kind = 0x98;
  part->position = Vec4{11800, 10500, 11800, 1};
  EffectInstance* e = effect_create(0x00ff011a, 2);
  if (!e) return nullptr;
  e->owner = actor;
  e->owner2 = part;
  const uint16_t frames = 60000;
  std::memcpy(e->parameters, &frames, 2);
  for (int i = 0; i < 200; ++i) ascr_111_particles(e);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  // Fails the set-up if 200 calls left a free entry, so a partly filled pool is never timed.
  if (!pool || pool->free_head != kParticleNone) return nullptr;
  return e;
}

void BM_Area111ParticlesFullPool(benchmark::State& state) {
  EffectInstance* e = setup();
  if (!e) {
    state.SkipWithError("set-up");
    return;
  }
  for (auto _ : state) ascr_111_particles(e);
}
BENCHMARK(BM_Area111ParticlesFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
