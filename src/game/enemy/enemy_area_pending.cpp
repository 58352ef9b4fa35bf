/*
 * Answers -1, the value for an area without a slot.
 */
#include "game/enemy/enemy_services.h"

int32_t enemy_set_area_slot() { return -1; }
