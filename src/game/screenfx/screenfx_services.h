#pragma once
// Services of the post-effect layer that take loaded chunks (console addresses).
#include <cstdint>

void screfc_load_set(uint32_t data);

// Resets the screen-filter overlay state and stops all shakes.
void screfc_filter_reset();
// Before the tasks: the current shake offsets into display offset C.
void screfc_shake_apply();
// Only when the frame is drawn: the enabled overlay passes, linked into the ordering table.
void screfc_filter_frame();
