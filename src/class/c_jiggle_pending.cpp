/*
 * Jiggle entry points that reserve no buffer space and step nothing.
 */
#include "class/c_jiggle.h"

uint32_t jiggle_buffer_size(uint8_t, uint8_t) { return 0; }
uint32_t jiggle_setup(GameObject*, uint32_t buffer) { return buffer; }
void jiggle_update(GameObject*) {}
