// The warriors' aura reset as the object layer reaches it: the kinds' code installs it.
#include "game/enemy/enemy_services.h"

namespace {
EnemyFxResetFn g_reset = nullptr;
}  // namespace

void em13_fx_reset_install(EnemyFxResetFn reset) { g_reset = reset; }

void em13_fx_reset(GameObject* enemy) {
  if (g_reset != nullptr) g_reset(enemy);
}
