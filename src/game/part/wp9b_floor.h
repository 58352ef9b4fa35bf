#pragma once
// The floor of the kind-0x9b part's round arena (centred at x = z = 11800), which the arena's own
// effects lay their points on.
#include <cstdint>

#include "sdk/vu0_types.h"

// What the background floor probe fills when one is asked for.
struct FloorResult;

// 1 with the height in `out` when a floor lies under the point, 0 (out = 10262.38) beyond the
// arena's rim. Without a result record the arena's own shallow bowl answers; with one the
// background floor under the point is asked.
int32_t wp9b_floor_height(const Vec4& point, FloorResult* result, float* out);
