/*
 * Supplies four trail switches with empty bodies; calling them changes nothing.
 */
#include "game/player/pl01_trail.h"

void wp10_trail_on(GameObject*, bool) {}
void wp11_trail_on(GameObject*, bool) {}
void wp12_trail_on(GameObject*, bool) {}
void wp15_trail_on(GameObject*, bool) {}
