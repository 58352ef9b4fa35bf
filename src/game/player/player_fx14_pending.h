#pragma once
// The family-14 spawners the player's states call, until the family's own header declares them
// (same signatures): the stock effect set and the charge's effect pair.
#include <cstdint>

struct EffectInstance;
struct GameObject;

EffectInstance* fx14_spawn_player_set(GameObject* character, int8_t type, uint16_t frames);
EffectInstance* fx14_spawn_player_pair_2(GameObject* character);
