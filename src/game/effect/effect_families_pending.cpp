#include "game/effect/effect_families.h"

void fx03_main(EffectInstance*) {}
void fx04_main(EffectInstance*) {}
void fx06_main(EffectInstance*) {}
void fx08_main(EffectInstance*) {}
void fx09_main(EffectInstance*) {}
void fx10_main(EffectInstance*) {}
void fx11_main(EffectInstance*) {}
EffectInstance* fx03_spawn_from_desc(const EffectDescription*, uint32_t) { return nullptr; }
