#include "game/player/player_services.h"

void pl02_init(GameObject*) {}
void pl03_init(GameObject*) {}
void pl02_equip_setup(GameObject*, int32_t, int32_t) {}
void pl03_equip_setup(GameObject*, int32_t, int32_t) {}

void pl00_idle_motion_reset(GameObject*) {}
void pl00_idle_motion_update(GameObject*) {}

void pl_block_pre_step(GameObject*) {}
void pl_block_mid_step(GameObject*) {}
bool pl00_first_action_test(GameObject*) { return false; }
bool pl_block_test(GameObject*) { return false; }
