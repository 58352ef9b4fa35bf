/*
 * Answers false for every object, null included, so the HUD uses item 251 and the icon at u 160.
 */
#include "game/area/ascr_stageE.h"

bool ascr_player_alternate(const GameObject*) { return false; }
