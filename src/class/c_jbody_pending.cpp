/*
 * Reports a zero buffer size, hands the buffer back and simulates nothing.
 */
#include "class/c_jbody.h"

uint32_t jbody_buffer_size(Model*) { return 0; }
uint32_t jbody_setup(JointBodySet*, uint32_t buffer, Model*, uint8_t, uint8_t) { return buffer; }
void jbody_update(JointBodySet*) {}
void jbody_draw(JointBodySet*) {}
