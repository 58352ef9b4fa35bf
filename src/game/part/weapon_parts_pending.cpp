/*
 * Defines wp3c_spawn, which does nothing with the object it is given.
 */
#include "game/part/part_kinds.h"

void wp3c_spawn(GameObject*) {}
