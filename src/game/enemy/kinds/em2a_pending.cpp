/*
 * Counts the spawn requests and keeps only the last enemy's pointer.
 */
#include "game/enemy/kinds/em2a_pending.h"

namespace {
Em2aPendingCalls g_calls;
}  // namespace

void fx30_spawn_on_enemy(GameObject* enemy) {
  ++g_calls.fx30_spawns;
  g_calls.fx30_enemy = enemy;
}

Em2aPendingCalls& em2a_pending_calls() { return g_calls; }
