/*
 * Creates no companion: sb_create returns null and the dispatch does nothing.
 */
#include "game/player/player_services.h"

GameObject* sb_create(const void*) { return nullptr; }
void sb_routine_dispatch(GameObject*) {}
