#include "game/player/pl01_trail.h"

void wp10_trail_on(GameObject*, bool) {}
void wp11_trail_on(GameObject*, bool) {}
void wp12_trail_on(GameObject*, bool) {}
void wp15_trail_on(GameObject*, bool) {}

#include "game/player/pl01_search.h"
// The grapple point's records are not read yet: no enemy is near enough to land beside.
float pl01_grapple_hold_start(GameObject*) { return 0.0f; }
