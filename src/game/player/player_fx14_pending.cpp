// Stand-ins for the family-14 spawners the player calls: nothing is made.
#include "game/player/player_fx14_pending.h"

EffectInstance* fx14_spawn_player_set(GameObject*, int8_t, uint16_t) { return nullptr; }
EffectInstance* fx14_spawn_player_pair_2(GameObject*) { return nullptr; }
