#pragma once
// Services of the room characters that the game flow calls at an area load.

// Finds the room's entry of the room-character table.
void npc_room_entry_find();
// Places the room's characters once the area has started.
void npc_place_all();
// Clears the room-character manager's link (a new game).
void npc_manager_link_clear();
