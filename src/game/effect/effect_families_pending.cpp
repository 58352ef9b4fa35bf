#include "game/effect/effect_families.h"

void fx04_main(EffectInstance*) {}
void fx06_main(EffectInstance*) {}
void fx07_main(EffectInstance*) {}
void fx08_main(EffectInstance*) {}
void fx09_main(EffectInstance*) {}
void fx10_main(EffectInstance*) {}
void fx11_main(EffectInstance*) {}
