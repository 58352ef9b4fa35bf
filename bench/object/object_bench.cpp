// One in-area frame of the object manager over 200 objects: the snapshot, then every list
// stepped. Each object's routine checks the validity of its owner, its target and the player, as
// kind code does with pointers it keeps across frames; the counters give the share of those
// checks that the validity ring answered without a list search.
#include <benchmark/benchmark.h>

#include <string>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_manager.h"

namespace {

constexpr uint32_t kObjects = 200;
constexpr uint32_t kHeapBytes = 0x400000;
constexpr uint32_t kArenaBytes = 0x10000;

void check_neighbours(GameObject* o) {
  auto* a = static_cast<ActorObject*>(o);
  benchmark::DoNotOptimize(obj_is_valid(a->owner.get()));
  benchmark::DoNotOptimize(obj_is_valid(a->target.get()));
  benchmark::DoNotOptimize(obj_is_valid(obj_player()));
}

void BM_UpdateAll200Objects(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  HeapAllocator* heap = game_heap();
  hit_volume_pool_init();
  obj_manager_init();
  void* buffer = emu::console_static_bytes(kHeapBytes, 16);
  void* arena = emu::console_static_bytes(kArenaBytes, 16);
  GameObject* player = emu::console_static<GameObject>(1);
  if (!buffer || !arena || !player) {
    state.SkipWithError("console memory");
    return;
  }
  heap_init(heap, buffer, kHeapBytes);
  player->routine = kRoutineMain;
  obj_player_set(player);
  for (uint8_t c = 1; c < 8; ++c) obj_class_ops_install(c, {check_neighbours, nullptr});
  // Companions, room characters and stage objects; each keeps the one made before it as its
  // owner and the first of its class as its target.
  const struct { uint8_t cls, kind; } kinds[] = {{1, 4}, {3, 0x17}, {3, 0x0d}, {7, 0}, {7, 2}};
  GameObject* prev = nullptr;
  GameObject* first[8] = {};
  for (uint32_t i = 0; i < kObjects; ++i) {
    const auto& k = kinds[i % std::size(kinds)];
    GameObject* o = obj_create(ObjectCreateParams{k.cls, k.kind, uint8_t(i), 1, 0, 0, 0});
    if (!o) {
      state.SkipWithError(("creation " + std::to_string(i)).c_str());
      return;
    }
    if (!first[k.cls]) first[k.cls] = o;
    auto* a = static_cast<ActorObject*>(o);
    a->owner = prev;
    a->target = first[k.cls];
    prev = o;
  }
  const ObjValidityStats before = obj_validity_stats();
  for (auto _ : state) {
    g_System.packet_cursor = emu::to_addr(arena);
    g_System.packet_end = g_System.packet_cursor + kArenaBytes;
    obj_snapshot();
    obj_update_all();
  }
  const ObjValidityStats after = obj_validity_stats();
  const double checks = double(after.checks - before.checks);
  state.counters["checks_per_frame"] = checks / double(state.iterations());
  state.counters["ring_share"] =
      checks > 0 ? double(after.ring_hits - before.ring_hits) / checks : 0;
  for (uint8_t c = 1; c < 8; ++c) obj_class_ops_install(c, {});
  obj_player_set(nullptr);
}
BENCHMARK(BM_UpdateAll200Objects);

}  // namespace
