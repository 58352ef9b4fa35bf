#pragma once
// What the puzzle tests share: a clean console, the screen fade carved, no input.
#include <cstring>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"

inline void puzzle_test_reset_console() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  sys_static_blocks_init();
  sys_arena_select();
  ot_begin_frame(0);
  fade_init();
  progress_init();
  g_Pad = PadSystem{};
}

// The running fade ends at once.
inline void puzzle_test_finish_fade() { screen_fade()->frames_left = 0; }

// This frame's input: the menu cursor word and the menu button word.
inline void puzzle_test_input(uint32_t cursor, uint32_t buttons) {
  g_Pad.views[0].game_repeat = cursor;
  g_Pad.views[0].game_pressed = buttons;
}
