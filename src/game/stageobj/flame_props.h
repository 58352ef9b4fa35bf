#pragma once
// Class-5 props whose look is mostly effects: the fire altar with its flames and glows, the marker
// with its described sprites and emitters, and the torch flame with its colour-cycling ring, halo
// and core glow.
#include <cstdint>

struct GameObject;
struct EffectInstance;

void sobj5_33_run(GameObject* object);
void sobj5_3b_run(GameObject* object);
void sobj5_51_run(GameObject* object);

// The torch's colour tables (low 24 bits: red in the low byte), chosen by its number.
inline constexpr uint32_t kTorchTables = 3, kTorchColours = 128;
uint32_t sobj5_51_colour(uint32_t table, uint32_t index);
