#include "game/effect/effect_services.h"

void fx11_spawn_glint(const Vec4*, uint8_t) {}
void fx14_spawn_scene(GameObject*, int32_t, float) {}
