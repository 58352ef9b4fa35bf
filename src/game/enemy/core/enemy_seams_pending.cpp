#include "game/enemy/core/enemy_seams.h"

bool enemy_player_pull_flag(GameObject*) { return false; }
bool enemy_player_window_flag(GameObject*) { return false; }
GameObject* enemy_drain_single_target() { return nullptr; }
int32_t enemy_drain_amount(GameObject*) { return 0; }
void enemy_feet_setup(GameObject*) {}
void enemy_feet_spawn(GameObject*) {}
