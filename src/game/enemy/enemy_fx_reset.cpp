// The warriors' aura reset after an event: the installed one, nothing before it is installed.
// Kept apart from the installing, so that a program may bring its own reset.
#include "game/enemy/enemy_services.h"

void em13_fx_reset(GameObject* enemy) {
  if (EnemyFxResetFn reset = em13_fx_reset_installed()) reset(enemy);
}
