#pragma once
// The store of settled states of point chains and cloth.
#include <cstdint>

void settle_store_add(uint32_t data, uint8_t b1, uint8_t b2, uint8_t b3);
