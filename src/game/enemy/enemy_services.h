#pragma once
// Services of the enemy layer that take loaded chunks (console addresses).
#include <cstdint>

void enemy_set_register(uint32_t data, uint32_t size);
