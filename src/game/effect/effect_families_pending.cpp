#include "game/effect/effect_families.h"

void fx11_main(EffectInstance*) {}
