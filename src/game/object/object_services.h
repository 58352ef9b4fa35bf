#pragma once
// Services of the game-object layer: costume variants, enemy overrides and collision set-up.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// The costume variant of character 0 or 1.
uint8_t pl_variant_of(int32_t character);

// Called for every data-file request of an enemy kind: a kind of the special enemy list
// (game/object/special_enemy_select.h) becomes the selected special kind, any other leaves the
// selection. Returns the selected row as enemy_override_selected does.
const uint8_t* enemy_override_select(int32_t kind);
// The selected special kind's row, read as its kind byte (compared with byte 2 of type-148
// chunks); a zero byte while none is selected.
const uint8_t* enemy_override_selected();

// Clears the collision world's header counts, chunk pointers and size and its radius-change
// slots, and rewrites its grid exponent table (game/object/collision_world.h).
void collision_world_reset();
// Builds the collision cell lists from the type-27 chunk in place (console address, its size in
// bytes); a null chunk leaves the world without collision data.
void collision_data_load(uint32_t data, uint32_t size);
// Makes the type-31 chunk at table (console address; 0 for none) the current zone table. The
// table is used in place and holds 1408 bytes (kAreaZoneTableBytes, game/object/area_zone.h):
// the resource manager, which knows the chunk's size, is to hand a shorter chunk on as 0.
void area_zone_table_set(uint32_t table);
