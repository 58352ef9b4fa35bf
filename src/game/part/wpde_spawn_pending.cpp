/*
 * Records each spawn request by count and by latest owner, without making a part.
 */
#include "game/part/wpde_spawn.h"

uint32_t& wpde_spawn_calls() {
  static uint32_t calls = 0;
  return calls;
}

GameObject*& wpde_spawn_last_owner() {
  static GameObject* owner = nullptr;
  return owner;
}

void wpde_spawn(GameObject* owner) {
  ++wpde_spawn_calls();
  wpde_spawn_last_owner() = owner;
}
