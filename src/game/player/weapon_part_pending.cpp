/*
 * Three player hooks with empty bodies: calling them changes nothing.
 */
#include "game/player/weapon_part.h"

void pl_weapon_resync(GameObject*) {}
void pl_weapon_part_signal(GameObject*) {}
void pl_weapon_resync_request(GameObject*) {}
