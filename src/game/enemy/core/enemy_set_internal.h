#pragma once
// The enemy set's steps behind the services the game flow reaches through enemy_services.h, and
// the installed game data, shared by the set's files.
#include <cstdint>

#include "game/enemy/core/enemy_set.h"

void enemy_set_reset_now();
void enemy_set_preload_now();
int32_t enemy_set_spawn_now();
int32_t enemy_set_place_static_now();
void enemy_set_respawn_step_now();
int32_t enemy_set_area_slot_now();
void player_hp_band_update_now();
const EnemySetData& enemy_set_data();
// The data-file request of an enemy kind, through the installed world.
void enemy_set_request_kind(uint8_t kind);
