/*
 * Player hooks with nothing to do: both steps leave the object untouched and both tests answer
 * false.
 */
#include "game/player/player_services.h"

void pl_block_pre_step(GameObject*) {}
void pl_block_mid_step(GameObject*) {}
bool pl00_first_action_test(GameObject*) { return false; }
bool pl_block_test(GameObject*) { return false; }
