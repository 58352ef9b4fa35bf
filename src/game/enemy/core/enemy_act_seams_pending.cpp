/*
 * Answers that no enemy is held, whatever player object is passed.
 */
#include "game/enemy/core/enemy_act_seams.h"

bool enemy_player_hold_flag(GameObject*) { return false; }
