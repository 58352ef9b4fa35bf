#pragma once
// The family-0 particle bursts requested since the last clear.
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

namespace fxtest {

struct BurstCall {
  Vec4 position, gravity;
  uint32_t category, colour, counts, spreads, angles, draw;
  float speed, scale;
};
std::vector<BurstCall>& bursts();

}  // namespace fxtest
