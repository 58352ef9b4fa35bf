#include "game/loader/loader_pending.h"

uint32_t sys_flag_word() { return 0; }
uint32_t sys_load_hold() { return 0; }
