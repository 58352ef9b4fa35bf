#include "game/part/part_kinds.h"

std::vector<Wp08SpawnCall>& wp08_spawn_calls() {
  static std::vector<Wp08SpawnCall> calls;
  return calls;
}
GameObject* wp08_spawn(GameObject* struck, uint8_t flag) {
  wp08_spawn_calls().push_back({struck, flag});
  return nullptr;
}
