// Words of the system object that other modules read through a call.
#include "class/c_system.h"

uint32_t sys_flag_word() { return g_System.state_a; }
uint32_t sys_load_hold() {
  return g_System.frame_countdown > 0 ? uint32_t(g_System.frame_countdown) : 0;
}
