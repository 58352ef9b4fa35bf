// Stand-ins for the state routines and the shared services of the player states that their own
// code builds: the movement states and the type-specific states. Steps hold their state (0), choices pick nothing (0).
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"

int32_t pl02_st0_step(GameObject*) { return 0; }
int32_t pl00_st23_choice(GameObject*) { return 0; }
int32_t pl00_st23_step(GameObject*) { return 0; }

// No enemy record is built: no enemy asks for the height filter.
uint32_t pl_enemy_flag_word(const GameObject*) { return 0; }
int32_t pl_slide_step(GameObject*) { return 0; }
