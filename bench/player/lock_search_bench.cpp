// One lock search over 256 enemy volumes on a synthetic 20,000-triangle stage: the nearest mode
// with the button held, the enemies placed so that each one beats the last, so every one of
// them runs the line test against the stage.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/heap.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kHeapBytes = 0x800000;
constexpr int kQuads = 100;
constexpr float kStep = 8000.0f / kQuads;
constexpr uint32_t kEnemies = 256;

fixture::Bytes synthetic_stage() {
  fixture::CollisionChunkSpec s;
  for (int z = 0; z <= kQuads; ++z)
    for (int x = 0; x <= kQuads; ++x)
      s.vertices.push_back({x * kStep + 10, float((x * 7 + z * 3) % 40), z * kStep + 10});
  auto at = [](int x, int z) { return int16_t(z * (kQuads + 1) + x); };
  for (int z = 0; z < kQuads; ++z) {
    for (int x = 0; x < kQuads; ++x) {
      fixture::CollisionTriSpec a, b;
      a.flags = b.flags = z % 10 == 0 ? 0x100 : 0x1;
      a.v[0] = at(x, z), a.v[1] = at(x, z + 1), a.v[2] = at(x + 1, z);
      b.v[0] = at(x + 1, z), b.v[1] = at(x, z + 1), b.v[2] = at(x + 1, z + 1);
      s.triangles.push_back(a);
      s.triangles.push_back(b);
    }
  }
  return fixture::collision_chunk(s);
}

void BM_LockSearch256VolumesWithLineTests(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_AreaState = AreaState{};
  g_AreaState.grid_size = 1024;
  collision_queries_install();
  const fixture::Bytes stage = synthetic_stage();
  void* heap = emu::console_static_bytes(kHeapBytes, 16);
  auto* chunk = static_cast<uint8_t*>(emu::console_static_bytes(stage.size(), 16));
  auto* player = emu::console_static<CharacterObject>(1);
  if (!heap || !chunk || !player) {
    state.SkipWithError("console memory");
    return;
  }
  std::memcpy(chunk, stage.data(), stage.size());
  heap_init(game_heap(), heap, kHeapBytes);
  collision_world_reset();
  collision_data_load(emu::to_addr(chunk), uint32_t(stage.size()));
  hit_volume_pool_init();
  obj_manager_init();
  obj_player_set(player);
  player->position = Vec4{4000.0f, 60.0f, 4000.0f, 1.0f};

  HitVolumePool* pool = hit_volume_pool();
  for (uint32_t i = 0; i < kEnemies; ++i) {
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(ActorObject), 16));
    if (node == nullptr) {
      state.SkipWithError("console memory");
      return;
    }
    auto* o = new (node + 1) ActorObject();
    node->object = o;
    o->alive = 1;
    o->class_id = 2;
    o->kind = 1;
    o->routine = kRoutineMain;
    o->flags = kObjActive | kObjVisible | kObjCameraTest;
    o->target_class = 3;
    obj_list_append(uint32_t(obj_list_of(2)), node);
    if (hit_volume_attach(o, 1) != 0) {
      state.SkipWithError("pool");
      return;
    }
    HitVolume* v = o->hit_volumes[0].get();
    v->flags = 0x80000000;
    v->owner = o;
    // Nearer with every enemy, around the player, so each one beats the best so far.
    const float d = 3000.0f - float(i) * 10.0f;
    const int32_t a = int32_t(i * 97) & 0xfff;
    v->world_start = Vec4{player->position.x + d * calc_sin(a), 60.0f,
                          player->position.z + d * calc_cos(a), 1.0f};
    pool->active[pool->active_count++] = v;
  }

  CharacterBlock* b = pl_block_of(player);
  uint32_t locks = 0;
  for (auto _ : state) {
    b->player_flags = kPlLockButtonHeld;
    b->lockon_flags = kLockSearch;
    pl_lockon_search(player);
    locks += (b->lockon_flags & kLockOn) ? 1 : 0;
  }
  benchmark::DoNotOptimize(locks);
  state.counters["locked"] = double(locks) / double(state.iterations());
}
BENCHMARK(BM_LockSearch256VolumesWithLineTests)->Unit(benchmark::kMicrosecond);

}  // namespace
