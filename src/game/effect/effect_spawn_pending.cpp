#include "game/effect/effect_services.h"

void fx07_spawn_part_glow(GameObject*) {}
void fx07_spawn_part_trails(GameObject*) {}
void fx11_spawn_glint(const Vec4*, uint8_t) {}
int32_t fx12_spawn_hit_sparks(GameObject*, const uint8_t*, uint32_t) { return 1; }
void fx12_spawn_spark_dir(GameObject*, int32_t, float, const Vec4*) {}
void fx14_spawn_scene(GameObject*, int32_t, float) {}
