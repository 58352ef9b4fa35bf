// The enemy routines' orbs, made by the effect family that owns them: the kind's drop set-up, the
// death drop under the feet, the shedding that drains the enemy and a hit's ground orbs. Alone in
// this file so that the enemy suites record these calls in their place.
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_seams.h"

void enemy_feet_setup(GameObject* enemy) { fx06_feet_setup(enemy); }
void enemy_feet_spawn(GameObject* enemy) { fx06_spawn_feet(enemy); }
int32_t enemy_drain_amount(GameObject* enemy) { return fx06_spawn_enemy_step(enemy); }
int32_t enemy_feet_effect(GameObject* enemy) { return fx06_spawn_feet(enemy); }
void enemy_ground_effect_random(GameObject* enemy) { fx06_spawn_random(enemy); }
void enemy_ground_effect_three(GameObject* enemy) { fx06_spawn_three(enemy); }
