/*
 * Checks that two start/stop pairs count two calls and that the total covers at least the last
 * interval.
 */
#include "diag/perf_counter.h"

#include <gtest/gtest.h>

namespace {

TEST(PerfCounter, StopAddsTheTimeSinceStartAndStartCountsCalls) {
  g_PerfCounter = {};
  PerfCounterStart();
  PerfCounterStop();
  PerfCounterStart();
  PerfCounterStop();
  EXPECT_EQ(g_PerfCounter.calls, 2u);
  EXPECT_GE(g_PerfCounter.total, g_PerfCounter.stop - g_PerfCounter.start);
}

}  // namespace
