#include "game/enemy/enemy_services.h"

GameObject* enemy_set_create_one(const void*) { return nullptr; }
void enemy_act_emerge(GameObject*) {}
