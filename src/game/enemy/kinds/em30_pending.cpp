/*
 * Makes each requested part bare through enemy_part_spawn. One shared record counts the calls,
 * even one that yields null, and keeps the last owner; range and speed go no further than that
 * record.
 */
#include "game/enemy/kinds/em30_pending.h"

#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em30.h"

namespace {
Em30PendingCalls g_calls;
}  // namespace

GameObject* wp9f_launch(GameObject* owner, uint32_t random_range, float speed) {
  ++g_calls.launches;
  g_calls.launch_range = random_range;
  g_calls.launch_speed = speed;
  g_calls.owner = owner;
  return enemy_part_spawn(owner, kEm30ProjectilePart, 0);
}

GameObject* wp9e_spawn(GameObject* owner) {
  ++g_calls.beams;
  g_calls.owner = owner;
  return enemy_part_spawn(owner, kEm30BeamPart, 0);
}

Em30PendingCalls& em30_pending_calls() { return g_calls; }
