// The passive routine's emerging step as the object layer reaches it: the enemy code installs it.
#include "game/enemy/enemy_services.h"

namespace {
EnemyEmergeFn g_emerge = nullptr;
}  // namespace

void enemy_emerge_install(EnemyEmergeFn step) { g_emerge = step; }

void enemy_act_emerge(GameObject* object) {
  if (g_emerge != nullptr) g_emerge(object);
}
