/*
 * Answers false to both area-list queries, whatever the current area is.
 */
#include "game/player/player_data.h"

bool pl_area_listed() { return false; }
bool pl_area_listed_alt() { return false; }
