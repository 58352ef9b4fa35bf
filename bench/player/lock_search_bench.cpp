// One lock search over 256 enemy volumes on a synthetic tiled stage: the nearest mode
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
constexpr uint32_t kEnemies = 256;
constexpr int kTiles = 64;  // per side, 125 units each: 8,192 floor triangles
constexpr float kTile = 8000.0f / kTiles;

// A rolling floor of square tiles with a low wall across every eighth tile, which the lines to
// the enemies behind it cross.
fixture::Bytes synthetic_stage() {
  fixture::CollisionChunkSpec s;
  auto vertex = [&s](float x, float y, float z) {
    s.vertices.push_back({x, y, z});
    return int16_t(s.vertices.size() - 1);
  };
  auto triangle = [&s](int16_t a, int16_t b, int16_t c, uint32_t flags) {
    fixture::CollisionTriSpec t;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    t.flags = flags;
    s.triangles.push_back(t);
  };
  for (int tz = 0; tz < kTiles; ++tz) {
    for (int tx = 0; tx < kTiles; ++tx) {
      const float x = 10 + tx * kTile, z = 10 + tz * kTile, y = float((tx + tz) % 5) * 6.0f;
      const int16_t a = vertex(x, y, z), b = vertex(x, y, z + kTile);
      const int16_t c = vertex(x + kTile, y, z + kTile), d = vertex(x + kTile, y, z);
      triangle(a, b, c, 0x1);
      triangle(a, c, d, 0x1);
      if (tx % 8 == 3 && tz % 8 == 5) {
        const int16_t top = vertex(x, y + 80, z), top2 = vertex(x, y + 80, z + kTile);
        triangle(a, top, top2, 0x100);
        triangle(a, top2, b, 0x100);
      }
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
