#include "game/effect/effect_services.h"

void effect_register_families() {}
void effect_preroll() {}
void effect_frame_setup() {}
void effect_frame_swap() {}
void effect_update_all(int32_t) {}
void effect_draw_all() {}
void effect_overlay_draw() {}
void anim_texture_reset() {}
void effect_overlay_for_character(int32_t, int32_t, int32_t) {}
