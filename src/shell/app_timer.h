#pragma once
// The application timer: a counter clock that can be stopped, advanced by hand while stopped and
// restarted, read in seconds. The frame clock and the game's timing read it.
#include <cstdint>

// Where the timer reads its counter and how the frame render waits; tests put a clock of their
// own here.
struct AppClock {
  int64_t (*ticks)();
  int64_t (*ticks_per_second)();
  void (*sleep_ms)(uint32_t milliseconds);
};
// The steady clock and real sleeps.
AppClock AppSystemClock();
// Installs a clock and puts the timer back to its start state (stopped, nothing read yet).
void AppSetClock(const AppClock& clock);
const AppClock& AppGetClock();

// Timer commands.
inline constexpr int32_t kAppTimerReset = 0, kAppTimerStart = 1, kAppTimerStop = 2,
                         kAppTimerAdvance = 3, kAppTimerAbsolute = 4, kAppTimerApplication = 5,
                         kAppTimerElapsed = 6;

// 0 reset, 1 start, 2 stop, 3 advance 0.1 s (while stopped), 4 absolute time, 5 application time,
// 6 time since the last command 6; any other command gives -1.0.
float AppTimer(int32_t command);
// The same in double: callers that subtract two times keep their precision after hours of play.
double AppTimerSeconds(int32_t command);
