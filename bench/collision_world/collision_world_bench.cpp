// Building the collision lists of a synthetic 20,000-triangle stage: 100 x 100 quads (two
// triangles each, 80 units wide) over the 8 x 8 grid of 1024-unit cells: floors, with every
// tenth row walls and every 25th third-class triangles; those on cell edges touch two or four
// cells. The heap is rebuilt before each build, as each area load does.
#include <benchmark/benchmark.h>

#include <cstring>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/heap.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kHeapBytes = 0x800000;
constexpr int kQuads = 100;  // per side: 2 x 100 x 100 = 20,000 triangles
constexpr float kStep = 8000.0f / kQuads;

fixture::Bytes synthetic_stage() {
  fixture::CollisionChunkSpec s;
  for (int z = 0; z <= kQuads; ++z)
    for (int x = 0; x <= kQuads; ++x)
      s.vertices.push_back({x * kStep + 10, float((x * 7 + z * 3) % 40), z * kStep + 10});
  auto at = [](int x, int z) { return int16_t(z * (kQuads + 1) + x); };
  for (int z = 0; z < kQuads; ++z) {
    for (int x = 0; x < kQuads; ++x) {
      const uint32_t flags = z % 10 == 0 ? 0x100 : (z % 25 == 7 ? 0x10000 : 0x1);
      fixture::CollisionTriSpec a, b;
      a.flags = b.flags = flags;
      a.v[0] = at(x, z), a.v[1] = at(x, z + 1), a.v[2] = at(x + 1, z);
      b.v[0] = at(x + 1, z), b.v[1] = at(x, z + 1), b.v[2] = at(x + 1, z + 1);
      s.triangles.push_back(a);
      s.triangles.push_back(b);
    }
  }
  return fixture::collision_chunk(s);
}

void BM_GridBuild20000Triangles(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_AreaState = AreaState{};
  g_AreaState.grid_size = 1024;
  const fixture::Bytes stage = synthetic_stage();
  void* heap = emu::console_static_bytes(kHeapBytes, 16);
  auto* chunk = static_cast<uint8_t*>(emu::console_static_bytes(stage.size(), 16));
  if (!heap || !chunk) {
    state.SkipWithError("console memory");
    return;
  }
  std::memcpy(chunk, stage.data(), stage.size());
  uint64_t entries = 0;
  for (auto _ : state) {
    heap_init(game_heap(), heap, kHeapBytes);  // as every area load rebuilds the heap
    collision_world_reset();
    collision_data_load(emu::to_addr(chunk), uint32_t(stage.size()));
    entries = 0;
    for (const CollisionCellLists& l : collision_world_get()->lists)
      for (uint16_t c : l.count) entries += c;
    benchmark::DoNotOptimize(entries);
  }
  if (collision_world_get()->vertex_count == 0) state.SkipWithError("chunk refused");
  state.counters["entries"] = double(entries);
}
BENCHMARK(BM_GridBuild20000Triangles)->Unit(benchmark::kMicrosecond);

}  // namespace
