#pragma once
// The 12-bit angle arithmetic every object kind turns with: stepping and easing an angle toward a
// target, the signed step the turning code tests, folded differences and the heading from one
// ground-plane point to another. Angles are 4096 units a turn; the direction of angle a is the
// one in which x grows with sin a and z with cos a.
//
// Within one step always means ((difference + step) & 0xfff) < 2 x step: a difference of exactly
// -step counts as reached, one of exactly +step does not.
#include <cstdint>

// d = (target - angle + step) & 0xfff. Within one step the angle lands on the target (masked)
// and the answer is 0; otherwise it moves by +step for d up to 2048, by -step above, is masked,
// and the answer is 1.
int32_t angle_step_toward(int16_t& angle, int32_t target, int32_t step);

// e = (current - target) & 0xfff: 0 within one step, else +step for e from 2048 up and -step
// below. Nothing is changed.
int32_t angle_turn_step(int32_t target, int32_t current, int32_t step);

// The same answer with the difference taken the other way, d = (target - current) & 0xfff:
// +step for d from 2048 up, -step below. The object turning family reports this one.
int32_t angle_turn_step_from(int32_t current, int32_t target, int32_t step);

// (a - b) folded to 0..2048.
int32_t angle_abs_diff(int32_t a, int32_t b);

// d = (target - angle) as -2048..2047; s = d / divisor (toward zero) limited to -maximum..maximum;
// the angle becomes angle + s unmasked and the answer is s. A divisor of 0 is reported and
// changes nothing.
int32_t angle_ease_toward(int16_t& angle, int32_t target, int32_t divisor, int32_t maximum);

// The heading from (x1, z1) to (x2, z2): atan2(x2 - x1, z2 - z1) in units, truncated, masked.
int32_t angle_of_points(float x1, float z1, float x2, float z2);

// angle_abs_diff of the angle and the heading from the first point to the second.
int32_t angle_diff_to_point(int32_t angle, float x1, float z1, float x2, float z2);

// Where a direction lies against a heading, d = (direction - heading) & 0xfff.
enum PointSide : int32_t {
  kSideAhead = 0,   // d < 512 or d >= 3584
  kSideBehind = 1,  // 1536 <= d < 2560
  kSideOne = 2,     // 512 <= d < 1536
  kSideOther = 3,   // 2560 <= d < 3584
};
int32_t angle_side(int32_t heading, int32_t direction);
