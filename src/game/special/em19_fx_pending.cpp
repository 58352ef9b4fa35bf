// em19's warp columns and swirls and the draws of its ring and columns are not written yet.
#include "game/special/em19_fx.h"

void em19fx_spawn_warp(EnemyObject*) {}
void em19fx_draw(EffectInstance*) {}
