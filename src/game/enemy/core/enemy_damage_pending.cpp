#include "game/enemy/core/enemy_damage.h"

// Every hit is swallowed: no reaction, no damage.
int32_t enemy_take_hit(GameObject*, int32_t) { return 1; }
int32_t enemy_damage_amount(GameObject*) { return 0; }
void enemy_hit_state_set(GameObject*, int32_t) {}
int32_t enemy_hit_state_by_motion(GameObject*, int32_t) { return 0; }
void enemy_pin_dead(GameObject*) {}
void enemy_pin_down(GameObject*) {}
void enemy_pin_release(GameObject*) {}
void enemy_se_hit(GameObject*) {}
void enemy_drop_random_item(GameObject*) {}
