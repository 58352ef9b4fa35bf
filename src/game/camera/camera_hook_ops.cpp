/*
 * Small easing steps that the camera code calls once a frame, each moving a value, angle or point
 * part of the way to its goal.
 */
#include <cmath>

#include "game/camera/camera_hooks.h"
#include "sdk/vu0_math.h"

float approach_float(float value, float target, float div, float max) {
  float step = (target - value) / div;
  if (step > max) step = max;
  if (step < -max) step = -max;
  // Without this a fractional step would shrink for ever and never arrive.
  if (std::fabs(step) < 0.01f) return target;
  return value + step;
}

int32_t float_step_toward(float& value, float target, float step) {
  if (value < target) {
    value += step;
    if (value >= target) {
      value = target;
      return 1;
    }
    return 0;
  }
  value -= step;
  if (value <= target) {
    value = target;
    return 1;
  }
  return 0;
}

int32_t angle_window_step(uint16_t& angle, int32_t a, int32_t w, int32_t div) {
  if (div == 0) return 1;
  const int32_t e = (int32_t(angle) - a + w) & 0xfff;
  if (e >= 2 * w) return 1;
  // With a 1000, w 900, div 20, angle 1500 gives e 1400 and moves by 400 / 20 to 1520. The exact
  // centre goes to the lower edge.
  if (e > w)
    angle = uint16_t(angle + (2 * w - e) / div);
  else
    angle = uint16_t(angle - e / div);
  return 0;
}

int32_t atan2_angle12(float y, float x) {
  return int32_t(std::trunc(std::atan2(y, x) * 651.8986f)) & 0xfff;
}

void point_move_toward(Vec4& point, const Vec4& target, float div, float max) {
  const float dx = target.x - point.x, dy = target.y - point.y, dz = target.z - point.z;
  const float d = Vu0SqrtAbs(dx * dx + dy * dy + dz * dz);
  if (d == 0.0f || div == 0.0f) return;
  const float s = std::min(d / div, max) / d;
  point.x += dx * s;
  point.y += dy * s;
  point.z += dz * s;
}
