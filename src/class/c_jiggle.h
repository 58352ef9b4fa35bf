#pragma once
// Jiggle joints: loose, swinging joints of certain models, fixed per object class and kind.
#include <cstdint>

struct GameObject;
struct JiggleJoint;

inline constexpr uint32_t kJiggleRecordBytes = 256;

// 256 bytes a record of the class's and kind's table.
uint32_t jiggle_buffer_size(uint8_t cls, uint8_t kind);
// Builds the object's set from buffer (console address); returns the end of the used buffer.
uint32_t jiggle_setup(GameObject* object, uint32_t buffer);
void jiggle_update(GameObject* object);
