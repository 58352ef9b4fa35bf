#pragma once
// The vortex's, the mist's and the curtain band's parameters, and the colour tables the vortex
// and its mist cycle through.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"

namespace fx31::vortex {

inline constexpr uint32_t kCounter = 0, kFadeIn = 2, kHold = 4, kFadeOut = 6, kRowsShown = 8,
                          kRowCount = 10, kRadius = 16, kHeight = 20, kSprites = 24, kTwist = 25,
                          kFrameCounter = 26, kOptions = 28;
inline constexpr uint8_t kNoMist = 0x01, kNoDisc = 0x02;
inline constexpr uint32_t kMistLoss = 27;
inline constexpr uint32_t kBandFullAlpha = 29;
inline constexpr float kRowHeight = 6.0f;

extern const uint32_t kSpriteColours[32];  // the vortex's sprites
extern const uint32_t kGlowColours[32];    // the mist and the vortex's ground disc

// The share of the radius the rows shown give: half of it at none, all of it at every row; a
// row count of 0 gives half.
float radius_share(const EffectInstance* e);

}  // namespace fx31::vortex

// One frame of a mist or swirl particle of the emitter being stepped; 0 frees it.
int32_t fx31_mist_particle_step(ParticleEntry* particle);
int32_t fx31_swirl_particle_step(ParticleEntry* particle);
