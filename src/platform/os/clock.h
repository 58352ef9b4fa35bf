#pragma once
// The program's time: a steady clock (never set back) and sleeps.
#include <cstdint>

namespace os {

// Seconds since an arbitrary fixed start.
double clock_seconds();

// The same clock as a counter; clock_ticks_per_second() ticks make one second.
int64_t clock_ticks();
int64_t clock_ticks_per_second();

// Sleeps at least `ms` milliseconds; 0 only yields.
void sleep_ms(uint32_t ms);

}  // namespace os
