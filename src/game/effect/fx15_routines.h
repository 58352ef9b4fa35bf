#pragma once
// The steps of the smoke-and-debris burst's pieces.
#include <cstdint>

#include "game/effect/fx15_common.h"
#include "game/effect/particle_pool.h"

struct EffectInstance;

// A family-3 child as one of the burst's smoke puffs.
void fx15_smoke_init(EffectInstance* puff, EffectInstance* burst);
void fx15_debris_step(EffectInstance* e);
void fx15_trail_step(EffectInstance* e);
int32_t fx15_trail_particle_step(ParticleEntry* entry);

namespace fx15 {

// What every part of one burst draws its directions and speeds from.
struct BurstShape {
  const BurstParamRow* row = nullptr;
  uint8_t mode = 0;
  float k = 1.0f;  // 2 with the double-speed option
  Mat4 turn{};     // mode 2: up onto the given direction
};
BurstShape burst_shape(EffectInstance* burst);
// A fresh random direction of the burst's mode (the whole sphere, or the cone around up or
// around the given direction).
Vec4 burst_direction(EffectInstance* burst, const BurstShape& b);

}  // namespace fx15
