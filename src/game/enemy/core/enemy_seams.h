#pragma once
// What the enemy routines need of the player, the drain effect, the feet effects, and the
// services the shared steps reach through the enemy layer (screen shake, parts, damage to the
// player). The first group has stand-in bodies (see the pending list); the services forward to
// their owners from a file of their own, so that a test can record the calls in their place.
// Death, disposal, the grab check and the voice are enemy_damage.h's.
#include <cstdint>

#include "game/enemy/core/enemy_damage.h"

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

// A screen shake (mode, amplitudes in 8.8, frames; 0 frames = endless).
void enemy_shake_request(int32_t mode, int32_t x_amplitude, int32_t y_amplitude, int32_t frames);
// A class-4 part in the enemy's first free child slot, or one that is its own parent; null when
// none is made.
GameObject* enemy_part_create(GameObject* enemy, uint32_t kind, uint32_t variant);
GameObject* enemy_part_spawn(GameObject* enemy, uint32_t kind, uint32_t variant);
// Damage to the player: its new hp.
int32_t enemy_player_damage(GameObject* player, int32_t amount, uint32_t flags);
