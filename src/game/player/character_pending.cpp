#include "game/player/pl01_search.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"

void pl02_init(GameObject*) {}
void pl03_init(GameObject*) {}
void pl02_equip_setup(GameObject*, int32_t, int32_t) {}
void pl03_equip_setup(GameObject*, int32_t, int32_t) {}

void pl00_idle_motion_reset(GameObject*) {}
void pl00_idle_motion_update(GameObject*) {}

void pl_block_pre_step(GameObject*) {}
void pl_block_mid_step(GameObject*) {}
void pl_block_upkeep(GameObject*) {}
bool pl00_first_action_test(GameObject*) { return false; }
bool pl_block_test(GameObject*) { return false; }
// The hit reception itself is not built; its last steps, type 1's lock hooks and the lock-on
// upkeep, are.
void pl_hit_reaction(GameObject* player) {
  pl01_lock_hooks(player);
  pl_lockon_update(player);
}
