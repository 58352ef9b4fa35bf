// Stand-ins while the grid is being built.
#include "game/stage/water.h"

void water_surfaces_setup() {}
bool water_grid_setup(WaterSurface*) { return false; }
void water_surfaces_step() {}
void water_wave_step(WaterSurface*) {}
bool water_grid_ready(const WaterSurface*) { return false; }
WaterGridPackets water_grid_packets(const WaterSurface*, uint32_t) { return {}; }
uint32_t water_floor_patch_build(const Mat4&) { return 0; }
WaterSurface* water_add_impulse(const Vec4&, float) { return nullptr; }
void water_add_impulse_radius(const Vec4&, float, float) {}
void water_add_ripple_special(const Vec4&, float) {}
void water_special_set_pos(const Vec4&) {}
void water_special_set_byte(uint8_t) {}
void water_set_heap_source(WaterHeapSource) {}
