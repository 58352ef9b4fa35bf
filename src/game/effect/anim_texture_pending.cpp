/*
 * Empty init and step, so no texture is animated here.
 */
#include "game/effect/effect_services.h"

void anim_texture_init() {}
void anim_texture_step() {}
