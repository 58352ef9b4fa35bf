#pragma once
// The scene's one sway oscillator: a slowly wandering horizontal wind. Its direction and its
// length each follow a sine of a phase whose speed a chaotic logistic map drives, so the sway
// never repeats exactly yet is the same from the same start. Area control clears it at every
// area start and steps it once per frame before the objects; the point chains and the cloth
// add output A to their velocities, the effects take output A and output B.
#include <cstdint>

#include "sdk/vu0_types.h"

struct SwayOscillator {
  Vec4 output_a;  // (r sin a, 0, r cos a, 0)
  Vec4 output_b;  // (m sin a, 0, m cos a, 0)
  uint8_t active;
  uint8_t angle_range;  // degrees
  uint16_t base_angle;  // 4096 per turn
  float rate1, base_radius, radius_amplitude, rate2, magnitude;
  float factor1, phase1, factor2, phase2;
  float direction;  // a, radians
  float radius;     // r
};

// The parameter record as area scripts keep it in their data.
struct SwayParams {
  uint16_t base_angle;  // 4096 per turn
  uint8_t angle_range;  // degrees
  uint8_t zero;
  float rate1;
  float base_radius;
  float radius_amplitude;
  float rate2;
  float magnitude;
};
static_assert(sizeof(SwayParams) == 24);

inline constexpr float kSwayGrowth = 3.96f;  // inside the logistic map's chaotic range
inline constexpr float kSwaySeed = 0.1f;
// The world-pause bit of the freeze word: the sway holds its outputs while it is set.
inline constexpr uint32_t kSwayWorldPause = 0x2000000;

extern SwayOscillator scene_sway;

// Active, the parameters copied, both maps seeded and the phases at 0; then one step.
void sway_start(const SwayParams& params);
void sway_start_preset1(uint16_t base_angle);
void sway_start_preset2(uint16_t base_angle);
// The parameters only (no reseed, no start): a at t = 0, b at t = 1, else a (1 - t) + b t with
// the base angle and the range truncated.
void sway_blend_params(const SwayParams& a, const SwayParams& b, float t);
// One step; nothing while inactive or while the world is paused. Area control calls it once a
// frame.
void sway_update();
// Inactive with both outputs zero (every area start).
void sway_clear();
// Both maps seeded again and the phases at 0, activity and parameters kept (an event's start).
void sway_reseed();
