// Stand-ins until the scene, stage slots, texture animation, water and zones are built.
#include "game/stage/stage_frame.h"

void scrfx_reset() {}
void scrfx_draw() {}
void water_surfaces_setup() {}
void zone_table_clear() {}
void zone_routing_clear() {}
