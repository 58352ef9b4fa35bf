#pragma once
// How the in-area frame shows the countdown: minutes and seconds of the frames left, rounded up
// to the next second, in the warning style from one minute down.
#include <cstddef>
#include <cstdint>

struct CountdownShown {
  int32_t minutes;
  int32_t seconds;
  int32_t style;  // 2 from one minute down, else 0
};
CountdownShown countdown_shown(int32_t countdown);
// Queues this frame's text at (216, 26): "%2d", the font's two-byte full-width colon (0x81 0x46),
// "%02d".
void countdown_print(const CountdownShown& shown);
