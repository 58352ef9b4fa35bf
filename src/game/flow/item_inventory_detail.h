#pragma once
// What the inventory's own files share: argument checks and the installed player-side hooks.
#include <cstdint>

#include "game/flow/item_inventory.h"

// The character 0-3 (4 taken as 0), or -1 (reported once) for any other.
int32_t item_character(int32_t character);
// True for a kind 0-511; any other is reported once.
bool item_kind_valid(int32_t kind);
const ItemPlayerHooks& item_player_hooks();
// 0 (refused) without an installed request.
int32_t item_mode_request(int32_t mode);
