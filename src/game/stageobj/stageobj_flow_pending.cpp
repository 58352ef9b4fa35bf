// Stand-ins until the room characters' manager is built.
#include "game/stageobj/stageobj_flow.h"

void npc_room_entry_find() {}
void npc_place_all() {}
void npc_manager_link_clear() {}
