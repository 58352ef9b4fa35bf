#pragma once
// Stand-ins for the special enemy's own effect sets that area 0x70B's script starts on it before
// the enemy's effect behaviours exist: each only records what it was asked.
#include <cstdint>

struct GameObject;

void em17fx_spawn_a1(GameObject* enemy);
void em17fx_spawn_b23(GameObject* enemy);
void em17fx_spawn_a7(GameObject* enemy);

struct Em17fxCalls {
  uint32_t a1 = 0, b23 = 0, a7 = 0;
  GameObject* last = nullptr;
};
Em17fxCalls& em17fx_calls();
