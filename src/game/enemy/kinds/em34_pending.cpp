/*
 * Counts the launches and keeps only the latest one's arguments, in one static record that callers
 * can change.
 */
#include "game/enemy/kinds/em34_pending.h"

namespace {
Em34PendingCalls g_calls;
}  // namespace

void wpf8_launch(GameObject* part, const Vec4& velocity, float vertical_accel) {
  ++g_calls.launches;
  g_calls.part = part;
  g_calls.velocity = velocity;
  g_calls.vertical_accel = vertical_accel;
}

Em34PendingCalls& em34_pending_calls() { return g_calls; }
