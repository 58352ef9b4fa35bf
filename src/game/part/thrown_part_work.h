#pragma once
// What an enemy hands the parts it throws or spits, at the front of the part's extra work: the
// frame the part's volume lies in (the joint it leaves from, its translation following the part),
// its velocity a frame and the thrower's console address.
#include <cstdint>

#include "sdk/vu0_types.h"

struct ThrownPartWork {
  Mat4 matrix;
  Vec4 velocity;
  uint32_t owner;
  uint32_t pad[3];
};
static_assert(sizeof(ThrownPartWork) == 96);
