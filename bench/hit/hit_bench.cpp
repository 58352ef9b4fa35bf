// One frame of hit volumes: every owner keeps last frame's place, moves, rebuilds its swept grids
// and lists them, then the pairwise test runs over the active list. Owners are spread over a
// 600 x 600 floor, half of them striking (kind 5) and half bodies (kind 7), so some pairs touch.
#include <benchmark/benchmark.h>

#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"

namespace {

// Sets up and times a hit-volume frame for the three benchmarks below, which differ only in the
// sizes they pass. Memory and the pools are reset before any owner attaches volumes, and a fixed
// seed scatters them, so every run starts from the same layout. The timed loop then works on those
// same volumes, and contacts add up across frames to be averaged at the end.
void hit_frame(benchmark::State& state, uint32_t owners, uint32_t per_owner, uint32_t rows,
               uint32_t columns) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  hit_volume_pool_init();
  obj_manager_init();
  obj_player_set(nullptr);
  GameObject* objects = emu::console_static<GameObject>(owners);
  if (objects == nullptr) {
    state.SkipWithError("console memory");
    return;
  }
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 8 to 23 of the seed, giving 0 to 1 with both ends included.
    return float((seed >> 8) & 0xffff) / 65535.0f;
  };
  for (uint32_t o = 0; o < owners; ++o) {
    GameObject* g = objects + o;
    g->alive = 1;
    if (hit_volume_attach(g, per_owner) != 0) {
      state.SkipWithError("pool");
      return;
    }
    const uint32_t kind = (o & 1) ? 7 : 5;
    for (uint32_t i = 0; i < per_owner; ++i) {
      // Braced initialisers are evaluated left to right, so x, y and z draw from the sequence in a
      // fixed order.
      const Vec4 start{next() * 600.0f, next() * 100.0f, next() * 600.0f, 1.0f};
      const Vec4 end{start.x + 40.0f, start.y + 60.0f, start.z, 1.0f};
      hit_volume_setup(g, i, rows, columns, nullptr, 8.0f, &start, 12.0f, &end, kind, 0);
    }
    hit_volume_activate_all(g);
  }
  uint32_t contacts = 0;
  float step = 1.0f;
  for (auto _ : state) {
    hit_volume_list_clear();
    // Flips between -1 and 1, so volumes swing between two places 6 units apart instead of
    // drifting away over many iterations.
    step = -step;
    for (uint32_t o = 0; o < owners; ++o) {
      GameObject* g = objects + o;
      // Has to run before hit_volume_update, so that the sweep starts from last frame's place.
      hit_volume_save_previous(g);
      for (uint32_t i = 0; i < per_owner; ++i) {
        HitVolume* v = g->hit_volumes[i].get();
        v->local_start.x += step * 6.0f;
        v->local_end.x += step * 6.0f;
      }
      hit_volume_update(g);
    }
    contacts += hit_volume_test_all();
  }
  state.counters["volumes"] = double(hit_volume_pool()->active_count);
  state.counters["contacts/frame"] =
      benchmark::Counter(double(contacts) / double(state.iterations()));
}

void BM_HitFrame80Volumes4x2(benchmark::State& state) { hit_frame(state, 20, 4, 4, 2); }
void BM_HitFrame256Volumes4x2(benchmark::State& state) { hit_frame(state, 16, 16, 4, 2); }
// Same 256 volumes as above, but 8 x 4 = 32 per grid against 4 x 2 = 8, which isolates the cost of
// grid size.
void BM_HitFrame256Volumes8x4(benchmark::State& state) { hit_frame(state, 16, 16, 8, 4); }

}  // namespace

BENCHMARK(BM_HitFrame80Volumes4x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitFrame256Volumes4x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitFrame256Volumes8x4)->Unit(benchmark::kMicrosecond);
