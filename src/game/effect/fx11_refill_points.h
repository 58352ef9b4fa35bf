#pragma once
// The refill points' table: per area the value and the counts of the three pick-up types a
// refill point hands out, and the game flag that marks it used.
#include <cstdint>

struct RefillPoint {
  uint16_t area;  // 0xffff ends the table
  int16_t value;
  uint8_t n0, n1, n2;
  uint8_t reserved;
  uint32_t flag;
};
static_assert(sizeof(RefillPoint) == 12);

extern const RefillPoint RefillPoints[];
// The row of the area, null when the table has none.
const RefillPoint* refill_point_row(uint16_t area);
