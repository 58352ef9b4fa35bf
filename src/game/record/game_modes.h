#pragma once
// The in-area mode switch as the in-area frame uses it: a mode number in the game record, run
// once per frame before the world update.
#include <cstdint>

// Refused (0) while a mode is set; else ORs the world-update mask into pause source M, clears
// the mode step, mode bytes 2 and 3, step and sub-step, and sets the mode (1).
int32_t game_request_mode(int32_t mode);
// The mode number and its bytes without any check or pause bits.
void game_set_mode(int32_t mode);
// Ends a trigger camera view, clears the world-update bits of pause source M, the mode number,
// step and sub-step.
void game_end_mode();
int32_t game_current_mode();
// 1 when no event runs and no mode is set: the map-trigger runner runs only then.
int32_t game_mode_idle();

// The menu buttons of the in-area frame: 1 when the in-game menu was opened.
int32_t game_menu_buttons();
// 0 at once without a mode; else the mode's handler's result (non-zero: it took the frame).
int32_t game_area_modes();
