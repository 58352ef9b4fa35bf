#include "game/effect/effect_services.h"

void fx07_spawn_part_glow(GameObject*) {}
void fx07_spawn_part_trails(GameObject*) {}
void fx11_spawn_glint(const Vec4*, uint8_t) {}
void fx14_spawn_on_object(GameObject*, int32_t) {}
void fx14_spawn_scene(GameObject*, int32_t, float) {}
