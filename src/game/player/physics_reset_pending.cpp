#include "game/player/player_services.h"

void pl_physics_reset(GameObject*, int32_t) {}
