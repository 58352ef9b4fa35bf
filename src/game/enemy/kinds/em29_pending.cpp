/*
 * Spawns an archer's arrow part, noting count and latest owner first, so that failed requests are
 * counted too.
 */
#include "game/enemy/kinds/em29_pending.h"

#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em29.h"

namespace {
Em29PendingCalls g_calls;
}  // namespace

GameObject* wpab_spawn(GameObject* owner) {
  ++g_calls.arrow_spawns;
  g_calls.arrow_owner = owner;
  return enemy_part_spawn(owner, kEm29ArrowPart, 0);
}

Em29PendingCalls& em29_pending_calls() { return g_calls; }
