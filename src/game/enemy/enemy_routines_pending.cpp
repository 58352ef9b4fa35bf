#include "game/enemy/enemy_services.h"

void enemy_state_dispatch(GameObject*) {}
void enemy_unlink(GameObject*) {}
void enemy_remove(GameObject*) {}
GameObject* enemy_set_create_one(const void*) { return nullptr; }
void enemy_act_emerge(GameObject*) {}
void enemy_mark_slot_spawned(GameObject*) {}
