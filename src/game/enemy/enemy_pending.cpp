/*
 * Accepts an enemy-set chunk and does nothing with it.
 */
#include "game/enemy/enemy_services.h"

void enemy_set_register(uint32_t, uint32_t) {}
