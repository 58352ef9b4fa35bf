#pragma once
// The family-30 effect bound to an enemy, before effect families 16-31 offer it: the call is
// recorded and nothing is shown.
#include <cstdint>

struct GameObject;

void fx30_spawn_on_enemy(GameObject* enemy);

struct Em2aPendingCalls {
  uint32_t fx30_spawns = 0;
  GameObject* fx30_enemy = nullptr;
};
Em2aPendingCalls& em2a_pending_calls();
