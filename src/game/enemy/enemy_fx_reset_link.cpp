// The warriors' aura reset as the kinds' code installs it for the object layer.
#include "game/enemy/enemy_services.h"

namespace {
EnemyFxResetFn g_reset = nullptr;
}  // namespace

void em13_fx_reset_install(EnemyFxResetFn reset) { g_reset = reset; }
EnemyFxResetFn em13_fx_reset_installed() { return g_reset; }
