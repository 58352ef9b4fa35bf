// The companions' target choice over a room of enemies: three companions, each running a full
// update (its throttle spent) against 30 enemies of the manager's class-2 list, a few of them
// flying, with the player among them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/sb_target.h"
#include "game/player/sb_work.h"

namespace {

constexpr uint32_t kCompanions = 3;
constexpr uint32_t kEnemies = 30;
constexpr uint32_t kHeapBytes = 0x400000;

void BM_TargetUpdate3Companions30Enemies(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  hit_volume_pool_init();
  obj_manager_init();
  void* buffer = emu::console_static_bytes(kHeapBytes, 16);
  auto* player = emu::console_static<CharacterObject>(1);
  if (!buffer || !player) {
    state.SkipWithError("console memory");
    return;
  }
  heap_init(game_heap(), buffer, kHeapBytes);
  player->routine = kRoutineMain;
  player->hp = player->hp_max = 100;
  player->position = Vec4{0, 0, 0, 1};
  obj_player_set(player);
  for (uint32_t i = 0; i < kEnemies; ++i) {
    // Every tenth enemy a flyer above the others.
    const bool flying = i % 10 == 9;
    GameObject* e = obj_create(ObjectCreateParams{2, flying ? 41u : 1u + i % 5, 0, 1, 0, 0, 0});
    if (!e) {
      state.SkipWithError(("enemy " + std::to_string(i)).c_str());
      return;
    }
    e->routine = kRoutineMain;
    const float a = float(i) * 0.7f, r = 200.0f + 40.0f * float(i);
    e->position = Vec4{r * std::sin(a), flying ? 300.0f : 0.0f, r * std::cos(a), 1};
  }
  SbWork* companions[kCompanions] = {};
  for (uint32_t i = 0; i < kCompanions; ++i) {
    GameObject* o = obj_create(ObjectCreateParams{kSbClass, i, 0, 1, 0, 0, 0});
    if (!o) {
      state.SkipWithError("companion");
      return;
    }
    SbWork* w = sb_of(o);
    w->routine = kRoutineMain;
    w->position = Vec4{100.0f * float(i), 0, -100.0f, 1};
    w->sb.engage_range = 1500.0f;
    w->sb.engaged = i == 1;
    companions[i] = w;
  }
  for (auto _ : state) {
    for (SbWork* w : companions) {
      w->sb.retarget_count = kSbRetargetFrames;
      sb_target_update(w);
      benchmark::DoNotOptimize(w->sb.enemy.addr);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCompanions);
}
BENCHMARK(BM_TargetUpdate3Companions30Enemies);

}  // namespace
