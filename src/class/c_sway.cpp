#include "class/c_sway.h"

#include <cmath>

#include "class/c_system.h"

SwayOscillator scene_sway{};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kOver360 = 0.0027777778f;
constexpr float kAngleToRadians = 3.1415927f * 0.00048828125f;

constexpr SwayParams kPreset1{0, 20, 0, 0.1f, 0.6f, 0.6f, 0.02f, 0.04f};
constexpr SwayParams kPreset2{0, 30, 0, 0.25f, 1.25f, 1.25f, 0.03f, 0.05f};

void set_params(const SwayParams& p) {
  SwayOscillator& s = scene_sway;
  s.base_angle = p.base_angle;
  s.angle_range = p.angle_range;
  s.rate1 = p.rate1;
  s.base_radius = p.base_radius;
  s.radius_amplitude = p.radius_amplitude;
  s.rate2 = p.rate2;
  s.magnitude = p.magnitude;
}

// One pass of the map, then the phase moved by rate x factor and wrapped once into 0..2 pi.
void advance(float& factor, float& phase, float rate) {
  factor = kSwayGrowth * factor * (1.0f - factor);
  phase += rate * factor;
  if (phase > kTwoPi) {
    phase -= kTwoPi;
  } else if (phase < 0.0f) {
    phase += kTwoPi;
  }
}

float lerp(float a, float b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

void sway_start(const SwayParams& params) {
  scene_sway.active = 1;
  set_params(params);
  sway_reseed();
  sway_update();
}

void sway_start_preset1(uint16_t base_angle) {
  SwayParams p = kPreset1;
  p.base_angle = base_angle;
  sway_start(p);
}

void sway_start_preset2(uint16_t base_angle) {
  SwayParams p = kPreset2;
  p.base_angle = base_angle;
  sway_start(p);
}

void sway_blend_params(const SwayParams& a, const SwayParams& b, float t) {
  if (t == 0.0f) return set_params(a);
  if (t == 1.0f) return set_params(b);
  SwayParams p{};
  p.base_angle = uint16_t(int32_t(lerp(float(a.base_angle), float(b.base_angle), t)));
  p.angle_range = uint8_t(int32_t(lerp(float(a.angle_range), float(b.angle_range), t)));
  p.rate1 = lerp(a.rate1, b.rate1, t);
  p.base_radius = lerp(a.base_radius, b.base_radius, t);
  p.radius_amplitude = lerp(a.radius_amplitude, b.radius_amplitude, t);
  p.rate2 = lerp(a.rate2, b.rate2, t);
  p.magnitude = lerp(a.magnitude, b.magnitude, t);
  set_params(p);
}

void sway_update() {
  SwayOscillator& s = scene_sway;
  if (!s.active || (g_System.freeze[0] & kSwayWorldPause)) return;
  advance(s.factor1, s.phase1, s.rate1);
  advance(s.factor2, s.phase2, s.rate2);
  s.direction = std::sin(s.phase1) * (float(s.angle_range) * kTwoPi * kOver360) * s.factor1 +
                float(s.base_angle) * kAngleToRadians;
  s.radius = std::sin(s.phase2) * s.radius_amplitude * s.factor2 + s.base_radius;
  const float sa = std::sin(s.direction), ca = std::cos(s.direction);
  s.output_a.x = s.radius * sa;
  s.output_a.z = s.radius * ca;
  s.output_b.x = s.magnitude * sa;
  s.output_b.z = s.magnitude * ca;
}

void sway_clear() {
  scene_sway.active = 0;
  scene_sway.output_a = Vec4{};
  scene_sway.output_b = Vec4{};
}

void sway_reseed() {
  scene_sway.factor1 = scene_sway.factor2 = kSwaySeed;
  scene_sway.phase1 = scene_sway.phase2 = 0.0f;
}
