#pragma once
// Motion controllers: the part of the record that the asset code fills. The controller module
// adds the rest of its fields when it is built.
#include <cstdint>

struct MotionController {
  uint32_t motion_bank[4];  // console addresses of the object's banks (the set's data slots)
};
