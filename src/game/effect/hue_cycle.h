#pragma once
// The 64-colour hue cycle that effects walk with a 6-bit cursor: each entry red, green, blue
// bytes from the low byte up, alpha 0.
#include <cstdint>

inline constexpr uint32_t kHueCycleColours = 64;
extern const uint32_t HueCycleTable[kHueCycleColours];
