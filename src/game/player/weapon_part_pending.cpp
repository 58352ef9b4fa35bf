#include "game/player/weapon_part.h"

void pl_weapon_resync(GameObject*) {}
