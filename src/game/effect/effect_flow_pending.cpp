/*
 * Defines three effect calls with empty bodies, so calling them changes nothing.
 */
#include "game/effect/effect_services.h"

void effect_overlay_draw() {}
void anim_texture_reset() {}
void effect_overlay_for_character(int32_t, int32_t, int32_t) {}
