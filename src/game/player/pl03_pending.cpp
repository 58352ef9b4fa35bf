/*
 * Gives pl03_special a callable wp28_effect_burst that leaves the part unchanged.
 */
#include "game/player/pl03_pending.h"

void wp28_effect_burst(GameObject*) {}
