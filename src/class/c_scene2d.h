#pragma once
// Values that the area scripts and the area start set and the 2D primitive lists read. They
// live here until their owners (the area scripts, the game flow) are built above this layer.
#include <cstdint>

// The scene 2D scale: kinds 9, 10, 37 and 38 scale by it. Starts at 1.0 so that those kinds
// draw at their record's own scale before a script sets it.
extern float scene_2d_scale;
// The global fog colour word that area_fog_setup sets and the lists send as FOGCOL.
extern uint32_t g_FogColour;
