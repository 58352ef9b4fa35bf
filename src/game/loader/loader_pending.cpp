#include "game/loader/loader_pending.h"

#include "class/c_system.h"

// The flag word is the system object's state word A.
uint32_t sys_flag_word() { return g_System.state_a; }
uint32_t sys_load_hold() { return 0; }
