#pragma once
// The twin blade's glows (part kind 0x28): six steady glow points along the blade with spark
// emitters at every second one, made with the blade and again after every area load, and the burst
// glows with rising sparks its owner's special adds while it lasts.
#include <cstdint>

struct GameObject;
struct EffectInstance;

// The steady glows and spark emitters of the blade for its owner; none in area 0xC03.
void wp28_glows_make(GameObject* part, GameObject* owner);
// The burst glows and spark emitters for the blade's owner's special; they fade once its owner's
// special flag (bit 2 of the high action flag word) clears.
void wp28_effect_burst(GameObject* part);

// The four glow kinds by the kind byte of the instance's id: 0 steady glow, 1 spark emitter,
// 2 burst glow, 3 burst spark emitter; the instance's first parameter byte is its glow point.
void wp28_glow_update(EffectInstance* effect);
