#pragma once
// The light dome's fields, shared by its steps and its drawing.
#include <cstdint>

#include "game/effect2/effect2_frame.h"

namespace fx31::dome {

// Parameters: three phase lengths and the counter (16-bit), the seven row fills, the radius,
// the option bits and the glows' distance from the camera.
inline constexpr uint32_t kFirstFrames = 0, kHold = 2, kFadeOut = 4, kCounter = 6, kRows = 8,
                          kRadius = 16, kOptions = 24, kGlowDistance = 30;
inline constexpr uint32_t kRowCount = 7;
// The fill angle runs over seven rows of 128 (12-bit units).
inline constexpr int32_t kRowSpan = 128, kFull = kRowSpan * int32_t(kRowCount);
inline constexpr int32_t kFullAlpha = 127;

inline float radius(const EffectInstance* e) { return fx2::param_float(e, kRadius); }
inline uint8_t row(const EffectInstance* e, uint32_t k) { return e->parameters[kRows + k]; }

}  // namespace fx31::dome

// Recomputes the seven row fills from the fill angle in the x angle word.
void fx31_dome_rows(EffectInstance* e);
// Sparks off every full row, and the embers that circle the dome once its first row is full.
void fx31_dome_sparks(EffectInstance* e);
void fx31_dome_embers(EffectInstance* e);
