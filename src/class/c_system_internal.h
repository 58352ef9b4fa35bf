#pragma once
// Between the system object's own files.

// The frame end's first-call step and its line counter start again (sys_init).
void sys_frame_end_restart();
