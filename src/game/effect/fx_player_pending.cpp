#include "game/effect/fx_player_services.h"

void fx22_spawn_player(GameObject*) {}
void fx23_spawn_player(GameObject*) {}
void fx26_spawn_player_a() {}
void fx26_spawn_player_b(int32_t) {}
void fx27_spawn_player(int32_t) {}
