#pragma once
// Words of the system object that the loader reads and that c_system.h does not carry yet.
#include <cstdint>

// The flag word (bit 0x100000 keeps new prefetches out).
uint32_t sys_flag_word();
// Non-zero while the game flow holds loads back during an area change.
uint32_t sys_load_hold();
