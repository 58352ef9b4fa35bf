/*
 * Defines screfc_draw with an empty body, so calling it has no effect.
 */
#include "game/screenfx/screenfx_services.h"

void screfc_draw() {}
