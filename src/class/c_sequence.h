#pragma once
// The sequence registry.
#include <cstdint>

void seqreg_add_sequence(uint32_t data, uint8_t b1, uint8_t b2, uint8_t b3);
void seqreg_add_param(uint32_t data, uint8_t b1, uint8_t b2, uint8_t b3);
// The data (console address) of the first parameter entry whose first two keys match; 0 when
// there is none.
uint32_t seqreg_find_param(uint8_t k0, uint8_t k1);
