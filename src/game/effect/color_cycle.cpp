/*
 * Steps a caller-owned colour cursor, testing the table's address range before each read; a cycle
 * without a table still advances but yields 0.
 */
#include "game/effect/color_cycle.h"

#include "diag/dbg_output.h"

namespace {
uint32_t last_entry(const ColorCycle& cycle) {
  // A size field of 2 gives 0xff >> 2 = 63, the last of 64 entries.
  return 0xffu >> ((cycle.flags >> kColorCycleSizeShift) & 3);
}
}  // namespace

bool color_cycle_table_ok(const ColorCycle& cycle) {
  const uint32_t at = cycle.table.addr;
  return at == 0 || (at % 4 == 0 && emu::mem_range_ok(at, uint64_t(last_entry(cycle) + 1) * 4));
}

uint32_t ascr_color_cycle_step(ColorCycle* cycle) {
  constexpr uint32_t kRgb = 0xffffff;
  const uint32_t last = last_entry(*cycle);
  // A table outside console memory stops the cycle instead of faulting.
  if (!color_cycle_table_ok(*cycle)) {
    DbgReportOnce("color_cycle", __LINE__);
    cycle->flags &= uint8_t(~kColorCycleRunning);
    return 0;
  }
  const uint32_t* table = cycle->table.get();
  cycle->countdown = uint8_t(cycle->countdown - 1);
  // The signed test makes a countdown of 0, which wraps to 255, count as -1, so delays 0 and 1
  // both change the entry every frame.
  if (int8_t(cycle->countdown) > 0) return table ? table[cycle->index] & kRgb : 0;

  // Summed in 32 bits, so 250 + 10 stays 260 and is seen as past the end.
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
