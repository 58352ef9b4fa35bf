#pragma once
// What family 20's kinds and its drawing share: the shock wave's parameter slots and its draw.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx20 {

// The shock wave's generations left, outer radius (float), bump height (float), age, bump ring,
// lifetime and the age at which its next generation starts.
inline constexpr uint32_t kGenerations = 4, kOuter = 8, kHeight = 12, kAge = 16, kBumpRing = 18,
                          kLifetime = 24, kNextAge = 26;

// The wave as a disc of 16 rings over the ground, its vertices raised by the bump and
// textured with the picture drawn so far at their flat positions, so that the picture under the
// wave is pushed along by the bump.
void wave_draw(EffectInstance* e);

}  // namespace fx20
