#pragma once
// em09's and em0c's body volumes (part kinds 0xca and 0xe8) and em09's light bolt (kind 0xcb):
// the bolt flies straight from the joint it leaves, drags a glow and a particle trail and
// bursts into sparks on a hit or the background.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

// The routine sets.
void wpca_run(GameObject* part);
void wpe8_run(GameObject* part);
void wpcb_run(GameObject* part);

// The bolt's burst at the point, sprayed around the second point's direction when there is one,
// its parameter byte the mode; the effect, or null when the pool is full.
EffectInstance* wpcb_effect_spawn(const Vec4& point, const Vec4* second, uint8_t mode);
// The bolt's effect set, by the effect's kind byte: 0 glow, 1 particle trail, 2 burst, 3 spark.
void wpcbfx_update(EffectInstance* effect);
