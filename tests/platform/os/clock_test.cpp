/*
 * Checks that the tick and second views of the clock agree and do not run backwards, and that a
 * sleep is not cut short.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, TicksAndSecondsAreOneSteadyClock) {
  int64_t per_second = os::clock_ticks_per_second();
  ASSERT_GT(per_second, 1000);
  double s0 = os::clock_seconds();
  int64_t t0 = os::clock_ticks();
  os::sleep_ms(0);
  EXPECT_GE(os::clock_ticks(), t0);
  EXPECT_GE(os::clock_seconds(), s0);
  // The two views read the same clock: seconds are ticks over ticks per second.
  double from_ticks = double(os::clock_ticks()) / double(per_second);
  double seconds = os::clock_seconds();
  EXPECT_NEAR(seconds, from_ticks, 1.0);
}

TEST(Clock, SleepLastsAtLeastItsMilliseconds) {
  double s0 = os::clock_seconds();
  int64_t t0 = os::clock_ticks();
  os::sleep_ms(20);
  EXPECT_GE(os::clock_seconds() - s0, 0.020);
  // A fiftieth of the ticks per second is 20 ms, the same bound as above in the other unit.
  EXPECT_GE(os::clock_ticks() - t0, os::clock_ticks_per_second() / 50);
}

}  // namespace
