// Stand-ins until the weapon change and the chain weapon modes are built.
#include "game/player/player_services.h"

uint8_t pl_weapon_mode(GameObject*) { return 0; }
bool pl_grab_start(GameObject*, GameObject*, uint8_t, uint32_t, uint8_t, uint8_t) { return false; }
