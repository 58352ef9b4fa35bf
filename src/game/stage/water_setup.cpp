// The set-up of a surface's grid: the layout in one work-heap block, the cell table with its
// random phases, the colour table and the packets of both frame buffers.
#include <cstring>

#include "base/heap.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/stage/area_state.h"
#include "game/stage/water_internal.h"

namespace {

constexpr uint32_t kHeapReserve = 128;  // left in the largest block for others
constexpr uint32_t kDefaultColour = 0x80606060;
constexpr uint16_t kTimerAreas[] = {0x306, 0x307, 0x308, 0x037, 0x038};

WaterHeapSource g_heap_source = nullptr;

bool dimensions_ok(const WaterSurface& s, uint32_t n, uint32_t m) {
  const bool counts =
      n >= 4 && n % 4 == 0 && n <= water::kMaxDimension && m >= 2 && m <= water::kMaxDimension;
  // A flat or inverted rectangle has no cells to find under a point.
  return counts && s.max[0] > s.min[0] && s.max[2] > s.min[2];
}

void copy_corners(WaterSurface* s, uint32_t n, uint32_t m) {
  WaterGrid& g = s->grid;
  g = WaterGrid{};
  g.columns = n;
  g.rows = m;
  g.stride = n + 2 * water::kColumnPad;
  g.padded_rows = m + 2;
  for (int k = 0; k < 3; ++k) {
    g.min[k] = s->min[k];
    g.max[k] = s->max[k];
    g.size[k] = s->max[k] - s->min[k];
  }
  g.surface = emu::to_addr(s);
}

// Bytes the grids and tables take (the packets come on top).
uint32_t data_bytes(const WaterGrid& g, bool timers) {
  const uint32_t grid = g.padded_rows * g.stride * 4;
  return 8 * grid + g.columns * g.rows * (sizeof(WaterCell) + 4) + (timers ? grid : 0);
}

uint32_t lay_out(WaterGrid& g, uint32_t at, bool timers) {
  const uint32_t grid = g.padded_rows * g.stride * 4;
  for (uint32_t b = 0; b < 2; ++b) {
    g.velocity[b] = at, at += grid;
    g.height[b] = at, at += grid;
    g.slope_x[b] = at, at += grid;
    g.slope_z[b] = at, at += grid;
  }
  std::memset(emu::to_ptr<uint8_t>(g.velocity[0]), 0, 8 * grid);
  g.cells = at, at += g.columns * g.rows * sizeof(WaterCell);
  g.colours = at, at += g.columns * g.rows * 4;
  if (timers) {
    g.timer = at, at += grid;
    std::memset(emu::to_ptr<uint8_t>(g.timer), 0, grid);
  }
  return at;
}

void fill_cells(WaterGrid& g) {
  WaterCell* cell = emu::to_ptr<WaterCell>(g.cells);
  uint32_t* colour = emu::to_ptr<uint32_t>(g.colours);
  for (uint32_t i = 0; i < g.rows; ++i)
    for (uint32_t j = 0; j < g.columns; ++j, ++cell, ++colour) {
      const uint32_t w = frand_step(g_System.fast_random[0]);
      *cell = WaterCell{uint16_t(j), uint16_t((w >> 8) % 24), uint16_t(i), uint16_t(j == 0)};
      *colour = kDefaultColour;
    }
}

}  // namespace

namespace water {

bool area_has_timers(uint16_t area) {
  for (uint16_t a : kTimerAreas)
    if (a == area) return true;
  return false;
}

uint32_t current_buffer() { return g_System.buffer_index & 1; }

}  // namespace water

void water_set_heap_source(WaterHeapSource source) { g_heap_source = source; }

bool water_grid_setup(WaterSurface* s) {
  if (!s) return false;
  const uint32_t n = s->columns & water::kDimensionMask;
  const uint32_t m = s->rows & water::kDimensionMask;
  copy_corners(s, n, m);
  if (!dimensions_ok(*s, n, m)) {
    DbgReportOnce(water::kModule, water::kLineBadSize);
    return false;
  }
  WaterGrid& g = s->grid;
  const uint16_t area = area_current_code();
  const bool timers = water::area_has_timers(area);
  const uint32_t need = data_bytes(g, timers) + 2 * water::packet_bytes(area, n, m);

  // The whole largest block but a little, as the layout is laid without knowing its size in
  // advance; what is left over goes back at the end.
  HeapAllocator* heap = g_heap_source ? g_heap_source() : nullptr;
  const uint32_t largest = heap ? heap_largest_free(heap) : 0;
  const uint32_t take = largest > kHeapReserve ? (largest - kHeapReserve) & ~15u : 0;
  void* block = take >= need ? heap_alloc(heap, take, 16) : nullptr;
  if (!block) {
    DbgReportOnce(water::kModule, water::kLineNoRoom);
    return false;
  }
  const uint32_t start = emu::to_addr(block);
  uint32_t at = lay_out(g, start, timers);
  fill_cells(g);
  water::apply_area_colours(s, area);
  at = water::build_packets(s, area, at);
  g.ready = 1;
  heap_trim(heap, block, take - (at - start));
  return true;
}

void water_surfaces_setup() {
  water::reset_shared_counters();
  for (WaterSurface* s = water::first(water_surface_list()); s; s = water::next(s))
    water_grid_setup(s);
}

bool water_grid_ready(const WaterSurface* s) { return s && s->grid.ready == 1; }

WaterGridPackets water_grid_packets(const WaterSurface* s, uint32_t buffer) {
  if (!water_grid_ready(s)) return {};
  return s->grid.packets[buffer & 1];
}
