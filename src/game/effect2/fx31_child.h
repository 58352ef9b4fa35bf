#pragma once
// The scene particles (kind 15) that the bigger family-31 kinds leave behind: their look and
// life in one record, and the camera's eye and the unit vector toward it that many of them
// are placed by.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx31 {

// Kind 15's parameter slots that its creators fill.
inline constexpr uint32_t kParticleMotion = 0, kParticleStyle = 1, kParticleFullAlpha = 2,
                          kParticleFlicker = 3, kParticleFadeIn = 6, kParticleHold = 8,
                          kParticleFadeOut = 10, kParticleSizeChange = 12, kParticleSpin = 14,
                          kParticleSub = 20;
// Its motions that these creators use.
enum ParticleMotion : uint8_t {
  kMotionFade = 0,
  kMotionDecay = 1,
  kMotionOrbit = 2,
  kMotionBuffer = 4
};
// Own-draw style 255: drawn through its draw kind only.
inline constexpr uint8_t kNoOwnDraw = 255;

struct ParticleLook {
  uint16_t flags = kEffectVisible;
  uint32_t list = 0, record = 0;
  uint32_t colour = 0;
  uint16_t size = 0, rotation = 0;
  int16_t depth_bias = 0;
  uint8_t draw_kind = 1, motion = kMotionFade, style = kNoOwnDraw;
  uint8_t full_alpha = 0, flicker = 0;  // the flicker mask, or the decay's loss a frame
  int16_t fade_in = 0, hold = 0, fade_out = 0, size_change = 0, spin = 0;
};

// A kind-15 particle of that bank in the creator's category at its position, with the look;
// null when none could be made.
EffectInstance* scene_particle(EffectInstance* creator, uint8_t bank, const ParticleLook& look);

// The owner watch of the kinds that stand on the ground under their owner: an owner leaving
// play is forgotten (the instance stays where it is), otherwise x and z become the owner's.
void follow_ground(EffectInstance* e);
// The 16-bit counter at parameter `at` moved by `by`; the new value.
int16_t step_counter(EffectInstance* e, uint32_t at, int32_t by);

// The game camera's eye; the origin without a camera.
Vec4 eye();
// The unit vector (w 0) from the point toward the eye; (0, 0, 0) when the point is the eye.
Vec4 toward_eye(const Vec4& from);
// The point plus the vector times s (w 1).
Vec4 along(const Vec4& from, const Vec4& dir, float s);

}  // namespace fx31
