#pragma once
// Words of the system object that the loader reads.
#include <cstdint>

// The flag word, state word A (bit 0x100000 keeps new prefetches out).
uint32_t sys_flag_word();
// Non-zero while the game flow holds loads back during an area change.
uint32_t sys_load_hold();
