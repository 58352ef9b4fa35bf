/*
 * Freezes the world and counts trigger passes before accepting, with the state kept in the
 * caller's record between calls.
 */
#include "game/area/ascr_freeze_wait.h"

#include "class/c_pause.h"

int32_t ascr_freeze_wait_pass(AscrFreezeWait& wait, bool conditions, int32_t passes) {
  if (!conditions) return 0;
  if (!wait.armed) {
    pause_source_set(kPauseE, kAscrFreezeWaitBit);
    wait = AscrFreezeWait{true, passes};
    return 0;
  }
  // With 40 passes, the first call arms, the next 40 count down and the forty-second returns 1,
  // provided the conditions hold throughout.
  if (wait.left > 0) {
    --wait.left;
    return 0;
  }
  pause_source_clear(kPauseE, kAscrFreezeWaitBit);
  wait = AscrFreezeWait{};
  return 1;
}

void ascr_freeze_wait_reset(AscrFreezeWait& wait) {
  wait = AscrFreezeWait{};
  if (pause_source(kPauseE) & kAscrFreezeWaitBit) pause_source_clear(kPauseE, kAscrFreezeWaitBit);
}
