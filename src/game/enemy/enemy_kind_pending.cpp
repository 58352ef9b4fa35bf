#include "game/enemy/enemy_services.h"

void em13_fx_reset(GameObject*) {}
