#include "game/effect/effect_services.h"

int32_t anim_texture_load(uint32_t, uint32_t, uint8_t, uint8_t) { return 0; }
