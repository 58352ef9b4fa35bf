#pragma once
// The mains of effect families 0-15 and family 3's spawner of described effects.
#include <cstdint>

struct EffectInstance;
struct EffectDescription;

void fx00_main(EffectInstance* effect);
void fx01_main(EffectInstance* effect);
void fx02_main(EffectInstance* effect);
void fx03_main(EffectInstance* effect);
void fx04_main(EffectInstance* effect);
void fx05_main(EffectInstance* effect);
void fx06_main(EffectInstance* effect);
void fx07_main(EffectInstance* effect);
void fx08_main(EffectInstance* effect);
void fx09_main(EffectInstance* effect);
void fx10_main(EffectInstance* effect);
void fx11_main(EffectInstance* effect);
void fx12_main(EffectInstance* effect);
void fx13_main(EffectInstance* effect);
void fx14_main(EffectInstance* effect);
void fx15_main(EffectInstance* effect);

// Family 3, kind (byte 2 + 16 for variant 1, + 32 for variant 2) from the description's bank and
// entry with the variant as category; null when the kind is above 6 or no instance is free.
EffectInstance* fx03_spawn_from_desc(const EffectDescription* description, uint32_t variant);
