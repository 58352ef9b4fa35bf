/*
 * Shares one record of fog calls: the fill's latest state and the slots in call order.
 */
#pragma once
#include <cstdint>
#include <vector>

namespace fog_doubles {
struct Fill {
  bool on = false;
  int32_t zero = 0;
  uint8_t r = 0, g = 0, b = 0;
  int32_t param = 0;
};
struct Calls {
  Fill fill;
  std::vector<int32_t> slots;  // scr_set_fog_colour_both
};
Calls& calls();
}  // namespace fog_doubles
