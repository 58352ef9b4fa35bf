/*
 * Does the turning arithmetic on angles that wrap at 4096 units, by masking differences to 0..4095
 * so that the upper half stands for negative turns. Stepping and easing write the angle they are
 * given, while the other functions only report a result. Steps have to be positive: with a step of
 * 0 the within-one-step test fails even on the target.
 */
#include "game/object/obj_angle.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "diag/dbg_output.h"
#include "sdk/vu0_convert.h"

namespace {

constexpr int32_t kEighth = 512;

int32_t masked(int32_t a) { return a & kAngleMask; }

// The shared test for "within one step" of a masked difference.
bool within_step(int32_t d, int32_t step) { return masked(d + step) < 2 * step; }

}  // namespace

int32_t angle_step_toward(int16_t& angle, int32_t target, int32_t step) {
  // Adding the step first tests both sides of the target at once, across the wrap too: angle 4090,
  // target 5 and step 16 give d = 27, below 32, so the angle lands on 5.
  const int32_t d = masked(target - angle + step);
  if (d < 2 * step) {
    angle = int16_t(masked(target));
    return 0;
  }
  angle = int16_t(masked(d <= kAngleHalf ? angle + step : angle - step));
  return 1;
}

int32_t angle_turn_step(int32_t target, int32_t current, int32_t step) {
  const int32_t e = masked(current - target);
  if (within_step(e, step)) return 0;
  return e >= kAngleHalf ? step : -step;
}

int32_t angle_turn_step_from(int32_t current, int32_t target, int32_t step) {
  const int32_t d = masked(target - current);
  if (within_step(d, step)) return 0;
  // For current 0, target 100 and step 16 this gives -16, where angle_turn_step gives +16, so the
  // two are not interchangeable.
  return d >= kAngleHalf ? step : -step;
}

int32_t angle_abs_diff(int32_t a, int32_t b) {
  const int32_t c = masked(a - b);
  return c < kAngleHalf ? c : kAngleUnits - c;
}

int32_t angle_ease_toward(int16_t& angle, int32_t target, int32_t divisor, int32_t maximum) {
  if (divisor == 0) {
    DbgReportOnce("obj_angle", __LINE__);
    return 0;
  }
  int32_t d = masked(target - angle);
  if (d >= kAngleHalf) d -= kAngleUnits;
  const int32_t limit = std::abs(maximum);
  // The division drops the remainder, so easing can stop short of the target: with divisor 8, a
  // difference of 100 moves 12 units and one of 7 moves none.
  const int32_t s = std::clamp(d / divisor, -limit, limit);
  angle = int16_t(angle + s);
  return s;
}

int32_t angle_of_points(float x1, float z1, float x2, float z2) {
  const long double dx = (long double)x2 - x1, dz = (long double)z2 - z1;
  return masked(Vu0TruncToInt(std::atan2(dx, dz) * kRadiansToAngle));
}

int32_t angle_diff_to_point(int32_t angle, float x1, float z1, float x2, float z2) {
  return angle_abs_diff(angle, angle_of_points(x1, z1, x2, z2));
}

int32_t angle_side(int32_t heading, int32_t direction) {
  const int32_t d = masked(direction - heading);
  if (d < kEighth || d >= kAngleUnits - kEighth) return kSideAhead;
  if (d >= kAngleHalf - kEighth && d < kAngleHalf + kEighth) return kSideBehind;
  return d < kAngleHalf ? kSideOne : kSideOther;
}
