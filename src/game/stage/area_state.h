#pragma once
// The current-area record.
#include <cstdint>

struct AreaState {
  uint16_t area_code = 0;   // 0xSAA: stage in bits 8-11, area in bits 0-7
  uint8_t model_value = 0;  // 7 bits, from the area's first stage model
  uint16_t model_mask = 0;  // that model's bit mask
};
extern AreaState g_AreaState;

uint16_t area_current_code();
