#pragma once
// The sequence registry.
#include <cstdint>

void seqreg_add_sequence(uint32_t data, uint8_t b1, uint8_t b2, uint8_t b3);
void seqreg_add_param(uint32_t data, uint8_t b1, uint8_t b2, uint8_t b3);
