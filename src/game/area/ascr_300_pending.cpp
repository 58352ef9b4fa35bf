#include "game/area/ascr_300_pending.h"

namespace {
Stage3PendingCalls g_calls;
}  // namespace

Stage3PendingCalls& stage3_pending_calls() { return g_calls; }

void fx31_actor_blend(GameObject* object, uint32_t flags, uint16_t, uint16_t, uint16_t frame) {
  ++g_calls.blends;
  g_calls.last_blend_object = object;
  g_calls.last_blend_flags = flags;
  g_calls.last_blend_frame = frame;
}

uint8_t fx31_actor_blend_b(GameObject*, uint32_t flags, uint16_t, uint16_t, uint16_t frame,
                           uint8_t) {
  ++g_calls.blends_b;
  g_calls.last_blend_b_flags = flags;
  g_calls.last_blend_b_frame = frame;
  return g_calls.blend_b_answer;
}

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
