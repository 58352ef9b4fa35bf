#pragma once
// Water surfaces over a work heap of their own: records laid in console memory, the area code
// and the frame buffer set by each test.
#include <gtest/gtest.h>

#include <cstring>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

namespace test {

class WaterFixture : public ::testing::Test {
 public:
  static constexpr uint32_t kListAt = 0x00080000;
  static constexpr uint32_t kHeapAt = 0x00100000;
  static constexpr uint32_t kHeapBufferAt = 0x00110000;
  static constexpr uint32_t kHeapSize = 0x00400000;

  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    g_AreaState = AreaState{};
    make_heap(kHeapSize);
    water_set_heap_source([] { return heap(); });
    water_surface_list_set(nullptr);
  }
  void TearDown() override {
    water_set_heap_source(nullptr);
    water_surface_list_set(nullptr);
  }

  static HeapAllocator* heap() { return emu::to_ptr<HeapAllocator>(kHeapAt); }
  static void make_heap(uint32_t size) {
    heap_init(heap(), emu::to_ptr<uint8_t>(kHeapBufferAt), size);
  }

  static WaterSurface make(float x0, float z0, float x1, float z1, float level, uint32_t n,
                           uint32_t m) {
    WaterSurface s{};
    s.kind = 2;
    s.draw_mode = 1;
    s.min[0] = x0, s.min[1] = level, s.min[2] = z0;
    s.max[0] = x1, s.max[1] = level, s.max[2] = z1;
    s.columns = n;
    s.rows = m;
    s.speed = 0.5f;
    s.damping = 0.99f;
    return s;
  }
  // Lays the records and an end record at kListAt and hands the list to the water.
  static WaterSurface* place(std::initializer_list<WaterSurface> records, uint32_t at = kListAt) {
    WaterSurface* list = emu::to_ptr<WaterSurface>(at);
    size_t k = 0;
    for (const WaterSurface& r : records) list[k++] = r;
    list[k] = WaterSurface{};
    water_surface_list_set(list);
    return list;
  }
  static void set_area(uint16_t code) { g_AreaState.area = code; }
  static void set_buffer(uint32_t b) { g_System.buffer_index = uint8_t(b); }
  // Runs n frames: the step of the frame's buffer, then the flip to the next frame. Impulses of
  // a frame go into the other buffer, which that frame's step reads.
  static void frames(WaterSurface* s, int n) {
    for (int k = 0; k < n; ++k) {
      water_wave_step(s);
      set_buffer(g_System.buffer_index ^ 1);
    }
  }

  static float* grid(uint32_t addr) { return emu::to_ptr<float>(addr); }
  static float& v(WaterSurface* s, uint32_t b, uint32_t row, uint32_t column) {
    return grid(s->grid.velocity[b])[row * s->grid.stride + column];
  }
  static float& h(WaterSurface* s, uint32_t b, uint32_t row, uint32_t column) {
    return grid(s->grid.height[b])[row * s->grid.stride + column];
  }
  static uint32_t colour(WaterSurface* s, uint32_t i, uint32_t j) {
    return emu::to_ptr<uint32_t>(s->grid.colours)[i * s->grid.columns + j];
  }
  static const WaterCell& cell(WaterSurface* s, uint32_t i, uint32_t j) {
    return emu::to_ptr<WaterCell>(s->grid.cells)[i * s->grid.columns + j];
  }
};

}  // namespace test
