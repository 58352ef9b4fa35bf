#pragma once
// The flashes' burst and ripple, and the ripple's fields.
#include <cstdint>

struct EffectInstance;

namespace fx31::ripple {
// Parameters: the mode (0 shrinking, 1 growing wave), its frames, the disc radius, the wave
// height, the wave position and counter (16-bit), the generations left and the frame at which
// the next one starts.
inline constexpr uint32_t kMode = 0, kFrames = 2, kRadius = 4, kHeight = 8, kWave = 12,
                          kCounter = 14, kGenerations = 16, kNextAt = 17;
enum Mode : uint8_t { kShrinking = 0, kGrowing = 1 };
}  // namespace fx31::ripple

// The burst of a bright flash: its glare sprites toward the camera and, with once 0, the
// impact, the expanding rings and the debris; with once 1 the single glare of one frame.
void fx31_burst(EffectInstance* flash, int32_t once);
// The screen ripple that ends a bright kind-11 flash, toward the camera from it.
void fx31_spawn_ripple(EffectInstance* flash);
