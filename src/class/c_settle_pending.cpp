/*
 * Accepts a four-argument settle_store_add call and stores nothing.
 */
#include "class/c_settle.h"

void settle_store_add(uint32_t, uint8_t, uint8_t, uint8_t) {}
