/*
 * Placeholder versions that report no shadow mode and ignore their arguments.
 */
#include "game/stage/scene.h"

uint32_t scrfx_pass_b_mode() { return 0; }
uint32_t scrfx_pass_a_mode() { return 0; }
void scene_floor_ripple_add(const Vec4&, float) {}
void scrfx_select_variant(uint32_t) {}
void scrfx_cast_shadows_off(uint32_t) {}
