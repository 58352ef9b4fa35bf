/*
 * Accepts a scene effect request and makes nothing.
 */
#include "game/effect/effect_services.h"

void fx14_spawn_scene(GameObject*, int32_t, float) {}
