/*
 * Both functions ignore their argument and return constants, 1 and 10.
 */
#include "game/object/object_services.h"

int32_t collision_group_move(const CollisionGroupMove*) { return 1; }
uint8_t collision_grid_exponent(uint16_t) { return 10; }
