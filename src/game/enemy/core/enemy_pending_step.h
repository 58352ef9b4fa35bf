#pragma once
// The body of an action step that is not built yet: it ends at once, so the kind is free to
// choose again.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"

inline int32_t enemy_step_ends_at_once(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->busy = 0;
  e->hit_state = 0;
  return 1;
}
