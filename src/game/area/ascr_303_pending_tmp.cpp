/*
 * Counts the timer requests and keeps the last object and value, leaving the object untouched.
 */
#include "game/area/ascr_303_pending_tmp.h"

namespace {
Stage3TimerCalls g_calls;
}  // namespace

Stage3TimerCalls& stage3_timer_calls() { return g_calls; }

void wpc5_set_timer(GameObject* object, int32_t value) {
  ++g_calls.calls;
  g_calls.last_object = object;
  g_calls.last_value = value;
}
