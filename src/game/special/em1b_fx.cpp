// em1b's blade effects.
#include "game/special/em1b.h"

void em1b_fx_spawn_set(GameObject*, uint32_t) {}
void em1b_fx_update(EffectInstance*) {}
