// Stand-ins until the player object and the character records are built: nothing is set up,
// stepped or saved.
#include "game/player/player_flow.h"

void sb_manager_reset() {}
void sb_room_load_start() {}
void sb_place_all() {}
