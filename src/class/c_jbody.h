#pragma once
// Rigid joint bodies: model pieces that break loose and fall as rigid bodies.
#include <cstdint>

struct JointBodySet;
struct Model;

// Bytes the model's set needs; 0 means the object gets no set.
uint32_t jbody_buffer_size(Model* model);
// Places the set from buffer (console address); returns the end of the used part.
uint32_t jbody_setup(JointBodySet* set, uint32_t buffer, Model* model, uint8_t cls, uint8_t kind);
void jbody_update(JointBodySet* set);
void jbody_draw(JointBodySet* set);
