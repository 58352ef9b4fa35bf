#pragma once
// The work record a thrown blade part keeps in its extra work: where it flies, its velocity and
// the timer that runs down while it is out.
#include <cstdint>

#include "sdk/vu0_types.h"

struct BladeWork {
  Vec4 position;
  Vec4 velocity;
  uint16_t timer;
  uint16_t pad[7];
};
static_assert(sizeof(BladeWork) == 48);
