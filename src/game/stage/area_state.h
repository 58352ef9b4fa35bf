#pragma once
// The current-area record, as the loader reads it.
#include <cstdint>

// 0xSAA: stage in bits 8-11, area in bits 0-7.
uint16_t area_current_code();
