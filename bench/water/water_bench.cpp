// One wave step of a 128 x 168 water grid (microseconds per step), with a drop every few steps
// so the heights never settle to zero.
#include <benchmark/benchmark.h>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

namespace {

// The regions must stay apart: the list has 0x80000 bytes before the heap object, that has 0x10000
// before its buffer, and the buffer ends at 0x510000.
constexpr uint32_t kListAt = 0x00080000;
constexpr uint32_t kHeapAt = 0x00100000;
constexpr uint32_t kHeapBufferAt = 0x00110000;
constexpr uint32_t kHeapSize = 0x00400000;

HeapAllocator* heap() { return emu::to_ptr<HeapAllocator>(kHeapAt); }

// Clearing console memory has to come first, because the surface list and the heap are then built
// inside it. Returns null when the static blocks or the grid cannot be set up.
WaterSurface* build() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) return nullptr;
  g_AreaState = AreaState{};
  heap_init(heap(), emu::to_ptr<uint8_t>(kHeapBufferAt), kHeapSize);
  water_set_heap_source(heap);
  WaterSurface* s = emu::to_ptr<WaterSurface>(kListAt);
  s[0] = WaterSurface{};
  s[0].kind = 2;
  // Ten units for each gap in the grid: 127 x 10 for 128 columns and 167 x 10 for 168 rows.
  s[0].max[0] = 1270, s[0].max[2] = 1670;
  s[0].columns = 128;
  s[0].rows = 168;
  s[0].speed = 0.5f;
  s[0].damping = 0.995f;
  // A default entry follows the real one, as the list is handed over without a count.
  s[1] = WaterSurface{};
  water_surface_list_set(s);
  return water_grid_setup(s) ? s : nullptr;
}

void BM_WaterStep128x168(benchmark::State& state) {
  WaterSurface* s = build();
  if (!s) {
    state.SkipWithError("no surface");
    return;
  }
  uint32_t n = 0;
  for (auto _ : state) {
    // Drops fall on steps 0, 16, 32 and so on, close to the middle of the surface.
    if ((n++ & 15) == 0) water_add_impulse(Vec4{640, 0, 800, 1}, 16.0f);
    water_wave_step(s);
    g_System.buffer_index ^= 1;
    benchmark::DoNotOptimize(s->grid.frame);
  }
  state.SetItemsProcessed(state.iterations());
  water_set_heap_source(nullptr);
  water_surface_list_set(nullptr);
}
BENCHMARK(BM_WaterStep128x168)->Unit(benchmark::kMicrosecond);

}  // namespace
