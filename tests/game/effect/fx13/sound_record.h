#pragma once
// The sound-effect requests made since the last clear.
#include <cstdint>
#include <vector>

namespace fxtest {
std::vector<uint32_t>& sounds();
}  // namespace fxtest
