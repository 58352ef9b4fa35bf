#pragma once
// The floor of the kind-0x9b part's round arena (centred at x = z = 11800), which the arena's own
// effects lay their points on.
#include <cstdint>

#include "sdk/vu0_types.h"

// 1 inside the arena's rim, 0 beyond it (normal (0, 1, 0, 1), height 10262.38). Without a normal
// the arena's own shallow bowl answers; with one the stage floor under the point does, and a
// point with no stage floor under it counts as outside.
int32_t wp9b_floor_height(const Vec4& point, Vec4* normal, float* height);
