/*
 * Turns a raw tick counter into a timer that can be stopped, using one shared state for the whole
 * program. Commands move the base, stop and last tick marks, and readings are differences from
 * those marks divided by the tick frequency.
 */
#include "shell/app_timer.h"

#include "platform/os/clock.h"

namespace {

struct TimerState {
  AppClock clock = AppSystemClock();
  int64_t frequency = 0;  // queried on the first command
  int64_t base = 0, stop = 0, last = 0;
  bool stopped = true;
};

TimerState& timer() {
  static TimerState t;
  return t;
}

}  // namespace

AppClock AppSystemClock() { return {os::clock_ticks, os::clock_ticks_per_second, os::sleep_ms}; }

void AppSetClock(const AppClock& clock) { timer() = TimerState{.clock = clock}; }

const AppClock& AppGetClock() { return timer().clock; }

double AppTimerSeconds(int32_t command) {
  TimerState& s = timer();
  // The rate is asked for again while it is not positive; the fallback of 1 keeps the divisions
  // below from dividing by zero.
  if (s.frequency <= 0) s.frequency = s.clock.ticks_per_second();
  if (s.frequency <= 0) s.frequency = 1;
  // A stopped timer reads its stop time, except for the start and the absolute time.
  const bool frozen = s.stop != 0 && command != kAppTimerStart && command != kAppTimerAbsolute;
  const int64_t now = frozen ? s.stop : s.clock.ticks();
  const double f = double(s.frequency);
  switch (command) {
    case kAppTimerElapsed: {
      const double r = double(now - s.last) / f;
      s.last = now;
      return r;
    }
    case kAppTimerApplication:
      return double(now - s.base) / f;
    case kAppTimerAbsolute:
      return double(now) / f;
    case kAppTimerReset:
      s.base = now;
      s.last = now;
      s.stop = 0;
      s.stopped = false;
      return 0;
    case kAppTimerStart:
      // Moves the base by the length of the pause: stopped at tick 100 and started at 160, it
      // moves by 60, so application time goes on from where it stood.
      if (s.stopped) s.base += now - s.stop;
      s.stop = 0;
      s.last = now;
      s.stopped = false;
      return 0;
    case kAppTimerStop:
      // A second stop keeps the first stop time.
      if (!s.stopped) {
        s.stop = now;
        s.last = now;
        s.stopped = true;
      }
      return 0;
    case kAppTimerAdvance:
      s.stop += s.frequency / 10;
      return 0;
    default:
      return -1.0;
  }
}

float AppTimer(int32_t command) { return float(AppTimerSeconds(command)); }
