#pragma once
// What the enemy routines need of the player, the drain effect, the after-death sequence and the
// shared enemy steps that are not here yet. Each has a stand-in body (see the pending list).
#include <cstdint>

struct GameObject;

// The player's pull flag and its action state 8 window flag.
bool enemy_player_pull_flag(GameObject* player);
bool enemy_player_window_flag(GameObject* player);
// The drain effect: its single-target object (null when that mode is off) and this frame's amount
// for the enemy.
GameObject* enemy_drain_single_target();
int32_t enemy_drain_amount(GameObject* enemy);
// The feet effects: set-up and the one-off spawn of an enemy ended by the object manager.
void enemy_feet_setup(GameObject* enemy);
void enemy_feet_spawn(GameObject* enemy);
// Death, disposal, the grab check and the voice at a joint.
void enemy_death_start(GameObject* enemy);
int32_t enemy_dispose_step(GameObject* enemy);  // non-zero when done
int32_t enemy_grab_check(GameObject* enemy);
void enemy_se_voice(GameObject* enemy, uint32_t joint);
