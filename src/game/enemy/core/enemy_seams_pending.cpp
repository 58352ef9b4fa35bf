#include "game/enemy/core/enemy_seams.h"

bool enemy_player_pull_flag(GameObject*) { return false; }
bool enemy_player_window_flag(GameObject*) { return false; }
GameObject* enemy_drain_single_target() { return nullptr; }
