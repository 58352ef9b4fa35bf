#pragma once
// The weapon-special effects of the chain-weapon character (families 25-27), spawned by its
// power special and its specials. Their families are not built yet.
#include <cstdint>

struct GameObject;

void fx25_spawn_player_set(int32_t level);
void fx26_spawn_player_a();
void fx26_spawn_player_b(int32_t tier);
void fx27_spawn_player(int32_t tier);
