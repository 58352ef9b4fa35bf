/*
 * Gives the enemy set's per-area steps empty bodies, so calling them changes nothing.
 */
#include "game/enemy/enemy_services.h"

void enemy_set_reset() {}
void enemy_set_preload() {}
void enemy_set_spawn() {}
void enemy_set_place_static() {}
void enemy_set_respawn_step() {}
void player_hp_band_update() {}
void zone_nav_clear() {}
void zone_route_next(GameObject*) {}
