// Stand-ins while the grid is being built.
#include "game/stage/water.h"

uint32_t water_floor_patch_build(const Mat4&) { return 0; }
