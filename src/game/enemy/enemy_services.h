#pragma once
// Services of the enemy layer that take loaded chunks (console addresses).
#include <cstdint>

void enemy_set_register(uint32_t data, uint32_t size);

// The slot of the current area in the list of areas with defeat masks; -1 when it has none.
int32_t enemy_set_area_slot();
