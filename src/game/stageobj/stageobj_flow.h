#pragma once
// Services of the room characters that the game flow calls at an area load.

#include <cstdint>

// Requests the data files of the room's character kinds through request (the resource
// manager's request by kind of class 3).
using NpcDataRequest = void (*)(uint16_t kind);
void npc_room_entry_find(NpcDataRequest request);
// Places the room's characters once the area has started.
void npc_place_all();
// Clears the room-character manager's link (a new game).
void npc_manager_link_clear();
// The event variant byte of the progress record (0 until the event player keeps it).
uint8_t event_variant_byte();
