/*
 * Holds the single current-area record and returns its area code.
 */
#include "game/stage/area_state.h"

AreaState g_AreaState;

uint16_t area_current_code() { return g_AreaState.area; }
