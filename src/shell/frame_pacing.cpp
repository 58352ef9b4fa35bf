#include "shell/frame_pacing.h"

// The main loop keeps no frame clock yet, so there is nothing to restart.
void AppResetFrameClock() {}
