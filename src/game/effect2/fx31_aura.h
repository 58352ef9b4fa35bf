#pragma once
// The aura's places and its sparks' step.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"

// The configuration's places, interval, pull and speeds into the emitter; its number of flames
// (0 for a configuration without flames, whose places stay 0).
uint32_t fx31_aura_config(EffectInstance* emitter);
// A flame's or the glow's place on the model for its configuration.
void fx31_flame_config(EffectInstance* flame);
void fx31_glow_config(EffectInstance* glow);
// One frame of a spark of the emitter being stepped; 0 frees it.
int32_t fx31_aura_spark_step(ParticleEntry* spark);
