#pragma once
// The scene's one sway oscillator: a slowly wandering horizontal wind. Its owner steps it once
// per frame; the point chains and the cloth add output A to their velocities.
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

// Zero, as after a clear, until the oscillator's steps are built.
extern SwayOscillator scene_sway;

// Inactive with both outputs zero (every area start).
void sway_clear();
// One step of the oscillator (area control, every in-area frame).
void sway_update();
