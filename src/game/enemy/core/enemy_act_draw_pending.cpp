/*
 * Gives the emerging and normal draw calls empty bodies.
 */
#include "game/enemy/core/enemy_act_seams.h"

void enemy_emerge_draw(GameObject*, const Mat4&) {}
void enemy_normal_draw(GameObject*) {}
