/*
 * Counts wpc5_set_timer calls and keeps the last object and value in one shared record.
 */
#include "game/area/ascr_300_pending.h"

namespace {
Stage3PendingCalls g_calls;
}  // namespace

Stage3PendingCalls& stage3_pending_calls() { return g_calls; }

void wpc5_set_timer(GameObject* object, int32_t value) {
  ++g_calls.timers;
  g_calls.last_timer_object = object;
  g_calls.last_timer_value = value;
}
