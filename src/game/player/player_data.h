#pragma once
// The player-side characters' data tables.
#include <cstdint>

// Console addresses: slot 0 the costume palette pool, slots 0 and 1 type-146 chunks.
extern uint32_t pl_data_table[2];

// True when the current area is in the first, respectively the second, companion area list.
bool pl_area_listed();
bool pl_area_listed_alt();

// The model-reload flag: 1 while the player character's equipment set-up or model load changes
// its model data (micro-program draws fail meanwhile); the frame move clears it every frame.
extern uint8_t ModelReloadFlag;
