#pragma once
// Frame pacing: the frame clock that the main loop paces its frames by.

// Frame count 0 and the clock's base at the present time, so frames lost while something took
// long (a stream starting) are not made up.
void AppResetFrameClock();
