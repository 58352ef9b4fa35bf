/*
 * Provides an emerging step that leaves the object as it is.
 */
#include "game/enemy/enemy_services.h"

void enemy_act_emerge(GameObject*) {}
