#pragma once
// Water surfaces: rectangles at a water level covered by a grid of rippling heights. An area
// script lists them in its stage data; the set-up lays each surface's grids, tables and draw
// packets into the work heap; every frame a damped wave step moves the heights, game code drops
// impulses in, and the stage scene calls the packets to draw the grid over a copy of the picture.
// Records and grids live in console memory: the draw packets point at them by address.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

// Console addresses of one frame buffer's grid packets, each a DMA chain that ends in a return
// tag. The first pair is begin + texture, the second pair the draw set-up, which runs on into
// the row packets.
struct WaterGridPackets {
  uint32_t begin = 0;
  uint32_t texture = 0;
  uint32_t draw = 0;
  uint32_t end = 0;
};
static_assert(sizeof(WaterGridPackets) == 16);

// One cell of the cell table (8 bytes).
struct WaterCell {
  uint16_t column;
  uint16_t phase;  // 0..23
  uint16_t row;
  uint16_t no_draw;
};
static_assert(sizeof(WaterCell) == 8);

// 176 bytes, inside the surface. Grids are (rows + 2) x stride floats; data cells are rows
// 1..M, columns 4..N+3, and the zero padding around them is the fixed border.
struct WaterGrid {
  uint32_t columns;      // N
  uint32_t rows;         // M
  uint32_t stride;       // S = N + 8
  uint32_t padded_rows;  // M + 2
  float min[4];          // x, level, z, 0
  float max[4];
  float size[4];         // max - min
  uint32_t velocity[2];  // console addresses, per frame buffer
  uint32_t height[2];
  uint32_t slope_x[2];
  uint32_t slope_z[2];
  uint32_t timer;    // 32-bit counters, only in the areas that use them; else 0
  uint32_t paused;   // non-zero stops the step after the frame counter
  uint32_t cells;    // N x M WaterCell
  uint32_t colours;  // N x M colour words 0xAABBGGRR
  uint32_t frame;
  uint32_t surface;  // back to the record
  uint32_t ready;    // 1 once the set-up has laid everything out
  uint32_t spare0;
  WaterGridPackets packets[2];
  uint32_t spare[4];
};
static_assert(sizeof(WaterGrid) == 176);

// 416 bytes; a list ends with a record whose kind is 0. The first 80 bytes are stage data.
struct WaterSurface {
  uint32_t kind;       // 2 to 6: the first drawing pass
  uint32_t draw_mode;  // 1 to 5: the second drawing pass (4 the mirror pass)
  float min[3];        // x, level, z
  float max[3];
  uint32_t columns;  // N in bits 0-30, a multiple of 4
  uint32_t rows;     // M in bits 0-30
  float speed;
  float param_a;
  float param_b;
  float damping;
  float param_c;
  float param_d;
  uint32_t texture_key[2];  // VRAM area id in the top byte, texture id in the low 24 bits
  uint8_t reserved[8];
  uint32_t upload[40];  // ten quadwords every draw packet sends to VU1 964
  WaterGrid grid;
};
static_assert(sizeof(WaterSurface) == 416);

inline constexpr float kWaterNoLevel = -65536.0f;

struct HeapAllocator;
// Where the set-up takes its memory from (the game's work heap, installed at start-up); without
// one no surface gets ready.
using WaterHeapSource = HeapAllocator* (*)();
void water_set_heap_source(WaterHeapSource source);

// The stage scene hands its water list over (null for none) whenever its stage data changes.
void water_surface_list_set(WaterSurface* list);
// The stage scene's water-surface list, or null.
WaterSurface* water_surface_list();

// Sets up the grid of every surface in the list (a no-op without a list).
void water_surfaces_setup();
// Sets up one surface's grid in the work heap; false (one report) when the heap cannot hold it,
// the surface then stays not ready.
bool water_grid_setup(WaterSurface* surface);

// The wave step of every surface in the list, once per in-area frame before the effect items.
void water_surfaces_step();
void water_wave_step(WaterSurface* surface);

// True when the surface's grid is set up and may be stepped and drawn.
bool water_grid_ready(const WaterSurface* surface);
// The grid packets of frame buffer `buffer`; all zero for a surface that is not ready.
WaterGridPackets water_grid_packets(const WaterSurface* surface, uint32_t buffer);

// The floor patch of the current area for the mirror pass, built in the frame packet arena with
// world_to_screen as the projection: the console address of a return-tagged chain, or 0.
uint32_t water_floor_patch_build(const Mat4& world_to_screen);

// Queries and impulses used by characters, objects and scripts.
float water_level_at(const Vec4& point);
WaterSurface* water_add_impulse(const Vec4& point, float strength);
void water_add_impulse_radius(const Vec4& point, float radius, float value);
void water_add_ripple_special(const Vec4& point, float strength);
void water_special_set_pos(const Vec4& point);
void water_special_set_byte(uint8_t value);

// Where the areas' own stage data lies, installed by their scripts (0 for none): the two special
// records of areas 0x309 and 0x039 (a point whose x and z are set, and a byte), and the four
// inflow points of areas 0x071, 0x701 and 0x711 (four Vec4).
void water_special_records_set(uint32_t position, uint32_t byte);
void water_inflow_points_set(uint32_t points);
