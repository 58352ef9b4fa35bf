#pragma once
// What em21's files share.
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em21.h"

// The enemy's kind work; a zeroed stand-in (reported once) for an enemy without extra work.
Em21KindWork& em21_kw(GameObject* enemy);
inline bool em21_posted(const GameObject* o) {
  return (enemy_of(const_cast<GameObject*>(o))->kind_bits & (kEm21Posted | kEm21PostedB)) != 0;
}
inline bool em21_gunner(const GameObject* o) {
  return (enemy_of(const_cast<GameObject*>(o))->kind_bits & kEm21Gunner) != 0;
}
