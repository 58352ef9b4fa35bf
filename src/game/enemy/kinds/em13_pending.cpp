/*
 * Answers the bolt and charge requests with null and zero, keeping running counts and the latest
 * arguments in one shared record.
 */
#include "game/enemy/kinds/em13_pending.h"

namespace {
Em13PendingCalls g_calls;
}  // namespace

GameObject* wpd1_spawn(GameObject* owner, uint32_t fast, uint32_t joint) {
  ++g_calls.bolts;
  g_calls.last_bolt = Em13PendingCall{owner, fast, joint};
  return nullptr;
}

int32_t wpd1_effect_spawn(GameObject* owner) {
  ++g_calls.charges;
  g_calls.charge_owner = owner;
  return 0;
}

Em13PendingCalls& em13_pending_calls() { return g_calls; }
