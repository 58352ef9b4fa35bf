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

// Creates and initialises a described effect of family 3 from the description's bank and entry:
// the placed variant (kind + 16) for category bit 0x1, the event variant (kind + 32) for bit 0x2,
// which wins. Null for a kind above 6 or when no instance is made.
EffectInstance* fx03_spawn_from_desc(const EffectDescription* description, uint32_t category);
