#pragma once
// The ground ring's fields, shared by its steps and its drawing.
#include <cstdint>

#include "game/effect2/effect2_frame.h"

namespace fx31::ring {

// Parameters (16-bit phase lengths and waits first; kind 20 keeps its hold at kWait7 and its
// fade-out at kFrames9).
inline constexpr uint32_t kFrames1 = 0, kWait1 = 2, kFrames3 = 4, kWait3 = 6, kFrames5 = 8,
                          kWait5 = 10, kFrames7 = 12, kWait7 = 14, kFrames9 = 16, kCounter = 18,
                          kRingAlpha = 20, kDiscAlpha = 21, kRadius = 24, kStartRadius = 28,
                          kEndRadius = 30;

// The three scroll rects of the instance's texture in its block.
inline constexpr uint32_t kRects = 3;
inline constexpr uint32_t kBlockBytes = 120;

inline float radius(const EffectInstance* e) { return fx2::param_float(e, kRadius); }

}  // namespace fx31::ring
