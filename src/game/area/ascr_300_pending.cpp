#include "game/area/ascr_300_pending.h"

namespace {
Stage3PendingCalls g_calls;
}  // namespace

Stage3PendingCalls& stage3_pending_calls() { return g_calls; }

void wp13_attach_hand(GameObject* part, int32_t flag) {
  ++g_calls.hand_attaches;
  g_calls.last_hand_part = part;
  g_calls.last_hand_flag = flag;
}

void wpc5_set_timer(GameObject* object, int32_t value) {
  ++g_calls.timers;
  g_calls.last_timer_object = object;
  g_calls.last_timer_value = value;
}
