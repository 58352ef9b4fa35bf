// em19's effect behaviours are not written yet: its spawners create nothing.
#include "game/special/em19_fx.h"

void em19fx_spawn_orb_glow(GameObject*, uint8_t, uint8_t) {}
void em19fx_spawn_warp(EnemyObject*) {}
void em19fx_spawn_beam(const Vec4&, const Vec4&) {}
void em19fx_spawn_ring(const Vec4&, uint8_t, float, float) {}
