// Stand-ins until lights, scene, stage slots, texture animation, water and zones are built.
#include "game/stage/stage_frame.h"

void light_manager_clear() {}
void light_frame() {}
void scrfx_reset() {}
void scrfx_draw() {}
void scr_slot_draw(int32_t) {}
void texanim_clear_all() {}
void texanim_flipbooks_step() {}
void texanim_uv_scrolls_step() {}
void water_surfaces_setup() {}
void shadow_texture_setup() {}
void zone_table_clear() {}
void zone_routing_clear() {}
