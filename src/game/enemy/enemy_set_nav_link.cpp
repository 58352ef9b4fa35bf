/*
 * Passes a navigation block to the installed service; without one it is refused.
 */
#include "game/enemy/enemy_set_link.h"

bool zone_nav_register(uint32_t data, uint32_t size) {
  return enemy_set_services().nav_register ? enemy_set_services().nav_register(data, size) : false;
}
