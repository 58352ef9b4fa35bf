/*
 * Asks the installed table for the area slot, or answers -1 while that entry is empty.
 */
#include "game/enemy/enemy_set_link.h"

int32_t enemy_set_area_slot() {
  return enemy_set_services().area_slot ? enemy_set_services().area_slot() : -1;
}
