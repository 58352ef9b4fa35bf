/*
 * Gives family 6 a main that returns without touching its instance.
 */
#include "game/effect/effect_families.h"

void fx06_main(EffectInstance*) {}
