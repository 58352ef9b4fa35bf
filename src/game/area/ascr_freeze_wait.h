#pragma once
// The wait some areas keep before their last event: once its conditions hold it freezes the
// world through the event pause source and lets `kAscrFreezeWaitPasses` further trigger passes
// go by before it accepts (40, or the area's own count). The count lives in the area's own static
// record, so a visit cut short mid-count would leave the world frozen and the next visit mid-count:
// every such area's set-up calls ascr_freeze_wait_reset.
#include <cstdint>

inline constexpr int32_t kAscrFreezeWaitPasses = 40;
inline constexpr uint32_t kAscrFreezeWaitBit = 0x40000000;

struct AscrFreezeWait {
  bool armed;
  int32_t left;
};

// One trigger pass: 0 while the conditions fail (the count keeps its place), on the arming pass
// and while counting `passes` passes; 1 on the pass after the count ran out, with the freeze bit
// cleared.
int32_t ascr_freeze_wait_pass(AscrFreezeWait& wait, bool conditions,
                              int32_t passes = kAscrFreezeWaitPasses);
// Disarms the wait and clears its freeze bit if it is set.
void ascr_freeze_wait_reset(AscrFreezeWait& wait);
