/*
 * Empty bodies for four frame hooks; calling them changes nothing.
 */
#include "game/player/player_services.h"

void pl00_frame(GameObject*) {}
void pl01_frame(GameObject*) {}
void pl02_frame(GameObject*) {}
void pl03_frame(GameObject*) {}
