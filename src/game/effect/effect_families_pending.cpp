#include "game/effect/effect_families.h"

void fx00_main(EffectInstance*) {}
void fx01_main(EffectInstance*) {}
void fx02_main(EffectInstance*) {}
void fx03_main(EffectInstance*) {}
void fx05_main(EffectInstance*) {}
void fx06_main(EffectInstance*) {}
void fx07_main(EffectInstance*) {}
void fx09_main(EffectInstance*) {}
void fx10_main(EffectInstance*) {}
void fx11_main(EffectInstance*) {}
void fx13_main(EffectInstance*) {}
void fx14_main(EffectInstance*) {}
void fx15_main(EffectInstance*) {}
EffectInstance* fx03_spawn_from_desc(const EffectDescription*, uint32_t) { return nullptr; }
