/*
 * Both spawn calls do nothing, so callers get no effect.
 */
#include "game/effect/fx_player_services.h"

void fx22_spawn_player(GameObject*) {}
void fx23_spawn_player(GameObject*) {}
