#include <gtest/gtest.h>

#include "game/object/obj_angle.h"

namespace {

enum class Op { StepToward, TurnStep, TurnStepFrom, AbsDiff, Ease, Side };

// One row per call: angle is the variable (or first angle), target the second argument, a and b
// the step or divisor and maximum; want is the answer, after the variable afterwards.
struct Case {
  const char* what;
  Op op;
  int32_t angle, target, a, b;
  int32_t want, after;
};

constexpr Case kCases[] = {
    // angle_step_toward: d = target - angle + step; positive up to a difference of 2048 - step.
    {"half turn away goes negative", Op::StepToward, 0, 2048, 16, 0, 1, 4096 - 16},
    {"2048 - step goes positive", Op::StepToward, 0, 2032, 16, 0, 1, 16},
    {"one past 2048 - step goes negative", Op::StepToward, 0, 2033, 16, 0, 1, 4096 - 16},
    {"just past half goes negative", Op::StepToward, 0, 2049, 16, 0, 1, 4096 - 16},
    {"exactly step below is reached", Op::StepToward, 100, 84, 16, 0, 0, 84},
    {"one more below is not", Op::StepToward, 100, 83, 16, 0, 1, 84},
    {"exactly step above lands on it", Op::StepToward, 100, 116, 16, 0, 1, 116},
    {"one less above is reached", Op::StepToward, 100, 115, 16, 0, 0, 115},
    {"reached target is stored masked", Op::StepToward, 10, 4096 + 12, 16, 0, 0, 12},
    {"wraps up through 4095", Op::StepToward, 4090, 20, 16, 0, 1, 10},
    {"wraps down through 0", Op::StepToward, 5, 4000, 16, 0, 1, 4085},
    // angle_turn_step(target, current): e = current - target; +step from 2048 up.
    {"target 100 above current", Op::TurnStep, 0, 100, 16, 0, 16, 0},
    {"target 100 below current", Op::TurnStep, 100, 0, 16, 0, -16, 0},
    {"e = -step is reached", Op::TurnStep, 0, 16, 16, 0, 0, 0},
    {"e = -step - 1 is not", Op::TurnStep, 0, 17, 16, 0, 16, 0},
    {"e = +step is not reached", Op::TurnStep, 16, 0, 16, 0, -16, 0},
    {"e = +step - 1 is", Op::TurnStep, 15, 0, 16, 0, 0, 0},
    {"e = 2048 is positive", Op::TurnStep, 2048, 0, 16, 0, 16, 0},
    {"e = 2047 is negative", Op::TurnStep, 2047, 0, 16, 0, -16, 0},
    // The object family: d = target - current, the sign opposite to the smaller difference.
    {"100 above answers -step", Op::TurnStepFrom, 0, 100, 16, 0, -16, 0},
    {"100 below answers +step", Op::TurnStepFrom, 100, 0, 16, 0, 16, 0},
    {"d = -step is reached", Op::TurnStepFrom, 16, 0, 16, 0, 0, 0},
    {"d = -step - 1 is not", Op::TurnStepFrom, 17, 0, 16, 0, 16, 0},
    {"d = +step is not", Op::TurnStepFrom, 0, 16, 16, 0, -16, 0},
    {"d = +step - 1 is", Op::TurnStepFrom, 0, 15, 16, 0, 0, 0},
    {"d = 2048 answers +step", Op::TurnStepFrom, 0, 2048, 16, 0, 16, 0},
    {"d = 2047 answers -step", Op::TurnStepFrom, 0, 2047, 16, 0, -16, 0},
    {"wrapped yaw", Op::TurnStepFrom, 4090, 10, 16, 0, -16, 0},
    // angle_abs_diff folds to 0..2048.
    {"half turn", Op::AbsDiff, 0, 2048, 0, 0, 2048, 0},
    {"one past half", Op::AbsDiff, 0, 2049, 0, 0, 2047, 0},
    {"either order", Op::AbsDiff, 2049, 0, 0, 0, 2047, 0},
    {"across 0", Op::AbsDiff, 4090, 10, 0, 0, 16, 0},
    // angle_ease_toward: the variable is not masked.
    {"eases below 0 unmasked", Op::Ease, 0, 4000, 4, 10, -10, -10},
    {"truncates toward zero", Op::Ease, 0, 4090, 4, 10, -1, -1},
    {"under the maximum", Op::Ease, 0, 30, 4, 10, 7, 7},
    {"limited to the maximum", Op::Ease, 0, 100, 4, 10, 10, 10},
    {"2047 ahead is positive", Op::Ease, 0, 2047, 1, 4000, 2047, 2047},
    {"2048 ahead is negative", Op::Ease, 0, 2048, 1, 4000, -2048, -2048},
    {"grows past 4095 unmasked", Op::Ease, 4090, 20, 2, 100, 13, 4103},
    {"divisor 0 changes nothing", Op::Ease, 5, 100, 0, 10, 0, 5},
    // angle_side boundaries against heading 1000.
    {"511 ahead", Op::Side, 1000, 1511, 0, 0, kSideAhead, 0},
    {"512", Op::Side, 1000, 1512, 0, 0, kSideOne, 0},
    {"1535", Op::Side, 1000, 2535, 0, 0, kSideOne, 0},
    {"1536", Op::Side, 1000, 2536, 0, 0, kSideBehind, 0},
    {"2559", Op::Side, 1000, 3559, 0, 0, kSideBehind, 0},
    {"2560", Op::Side, 1000, 3560, 0, 0, kSideOther, 0},
    {"3583", Op::Side, 1000, 4583, 0, 0, kSideOther, 0},
    {"3584", Op::Side, 1000, 4584, 0, 0, kSideAhead, 0},
};

TEST(ObjAngle, ArithmeticTieBreaksWrapsAndBoundaries) {
  for (const Case& c : kCases) {
    int16_t v = int16_t(c.angle);
    int32_t got = 0;
    switch (c.op) {
      case Op::StepToward:
        got = angle_step_toward(v, c.target, c.a);
        break;
      case Op::TurnStep:
        got = angle_turn_step(c.target, c.angle, c.a);
        break;
      case Op::TurnStepFrom:
        got = angle_turn_step_from(c.angle, c.target, c.a);
        break;
      case Op::AbsDiff:
        got = angle_abs_diff(c.angle, c.target);
        break;
      case Op::Ease:
        got = angle_ease_toward(v, c.target, c.a, c.b);
        break;
      case Op::Side:
        got = angle_side(c.angle, c.target);
        break;
    }
    EXPECT_EQ(got, c.want) << c.what;
    if (c.op == Op::StepToward || c.op == Op::Ease) {
      EXPECT_EQ(v, c.after) << c.what;
    }
  }
}

TEST(ObjAngle, StepTowardConvergesAndStops) {
  // From 0 toward 100 in steps of 16: six steps of 16, then the last 4 lands on it.
  int16_t a = 0;
  int calls = 0;
  while (angle_step_toward(a, 100, 16) != 0) ASSERT_LT(++calls, 10);
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(a, 100);
  EXPECT_EQ(angle_step_toward(a, 100, 16), 0);
  EXPECT_EQ(a, 100);
}

TEST(ObjAngle, HeadingBetweenPoints) {
  struct Dir {
    float x1, z1, x2, z2;
    int32_t want;
  } dirs[] = {
      {0, 0, 0, 10, 0},             // +z is angle 0
      {0, 0, 10, 0, 1023},          // +x a quarter turn, truncated
      {0, 0, 0, -10, 2047},         // -z half a turn, truncated
      {0, 0, -10, 0, 4096 - 1023},  // -x wraps
      {5, 5, 15, 15, 511},          // from a point off the origin
      {0, 0, 0, 0, 0},              // the same point
  };
  for (const Dir& d : dirs)
    EXPECT_EQ(angle_of_points(d.x1, d.z1, d.x2, d.z2), d.want)
        << d.x1 << "," << d.z1 << " -> " << d.x2 << "," << d.z2;
  EXPECT_EQ(angle_diff_to_point(3000, 0, 0, 10, 0), 1977);
}

}  // namespace
