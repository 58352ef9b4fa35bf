// Stand-ins for the state routines and the shared services of the player states that their own
// code builds: the movement states and the type-specific states. Steps hold their state (0), choices pick nothing (0).
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"


// No enemy record is built: no enemy asks for the height filter.
uint32_t pl_enemy_flag_word(const GameObject*) { return 0; }
