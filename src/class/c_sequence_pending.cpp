/*
 * Answers sequence registry calls by storing nothing and finding no parameter.
 */
#include "class/c_sequence.h"

void seqreg_add_sequence(uint32_t, uint8_t, uint8_t, uint8_t) {}
void seqreg_add_param(uint32_t, uint8_t, uint8_t, uint8_t) {}
uint32_t seqreg_find_param(uint8_t, uint8_t) { return 0; }
