// The enemy's think-mode setter as the enemy code installs it for the object layer, which cannot
// see the enemy record.
#include "game/enemy/enemy_services.h"

namespace {
EnemyThinkModeFn g_set = nullptr;
}  // namespace

void enemy_think_mode_install(EnemyThinkModeFn set) { g_set = set; }

void enemy_think_mode_set(GameObject* enemy, uint8_t mode) {
  if (g_set != nullptr) g_set(enemy, mode);
}
