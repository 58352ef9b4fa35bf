/*
 * Counts each joint request and keeps just the newest row and part, ignoring the owner.
 */
#include "game/area/ascr_201_pending.h"

namespace {
Stage2PendingCalls g_calls;
}  // namespace

Stage2PendingCalls& stage2_pending_calls() { return g_calls; }

void wp14_attach_joint(GameObject*, GameObject* part, uint32_t row) {
  ++g_calls.attaches;
  g_calls.last_attach_row = row;
  g_calls.last_attach_part = part;
}
