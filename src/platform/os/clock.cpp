/*
 * Reads the steady clock as seconds or raw ticks, and yields or sleeps the calling thread.
 */
#include "platform/os/clock.h"

#include <chrono>
#include <thread>

namespace os {
namespace {
using Clock = std::chrono::steady_clock;
}

double clock_seconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

int64_t clock_ticks() { return int64_t(Clock::now().time_since_epoch().count()); }

// Inverts the tick's length: a period of 1/1000000000 second gives 1000000000 ticks.
int64_t clock_ticks_per_second() {
  return int64_t(Clock::period::den) / int64_t(Clock::period::num);
}

void sleep_ms(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace os
