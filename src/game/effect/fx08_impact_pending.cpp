/*
 * Defines this four-argument overload with an empty body, so calls spawn nothing.
 */
#include "game/effect/effect_services.h"

void fx08_spawn_impact(const Vec4*, uint32_t, uint32_t, uint32_t) {}
