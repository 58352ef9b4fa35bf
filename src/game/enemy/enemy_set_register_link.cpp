/*
 * Hands the enemy-set chunk to the installed service, or drops it without one.
 */
#include "game/enemy/enemy_set_link.h"

void enemy_set_register(uint32_t data, uint32_t size) {
  if (enemy_set_services().set_register) enemy_set_services().set_register(data, size);
}
