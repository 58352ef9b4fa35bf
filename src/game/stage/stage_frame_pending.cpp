// Stand-ins until the scene, stage slots, texture animation, water and zones are built.
#include "game/stage/stage_frame.h"

void shadow_texture_setup() {}
void zone_table_clear() {}
void zone_routing_clear() {}
