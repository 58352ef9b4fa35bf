#include "game/effect/color_cycle.h"

uint32_t color_cycle_step(ColorCycle* cycle) {
  constexpr uint32_t kRgb = 0xffffff;
  const uint32_t* table = cycle->table.get();
  cycle->countdown = uint8_t(cycle->countdown - 1);
  if (int8_t(cycle->countdown) > 0) return table ? table[cycle->index] & kRgb : 0;

  const uint32_t last = 0xffu >> ((cycle->flags >> kColorCycleSizeShift) & 3);
  uint32_t next = uint32_t(cycle->index) + cycle->step;
  if (next > last) {
    if (cycle->flags & kColorCycleLoop) {
      next = 0;
    } else {
      cycle->flags &= uint8_t(~kColorCycleRunning);
      next = last;
    }
  }
  cycle->index = uint8_t(next);
  cycle->countdown = cycle->flags & kColorCycleDelayMask;
  return table ? table[cycle->index] & kRgb : 0;
}
