#pragma once
// em21's records: the pose motions, the fire chances and the hit-effect tables.
#include <cstdint>

#include "game/enemy/core/kind_hit_fx.h"

// Bank-0 motion of the pose by the sub-state of state 6.
inline constexpr uint8_t Em21PoseMotions[4] = {0x1a, 0x22, 0x50, 0x53};
// The fire chance by difficulty: bit (random & 31) of the mask (8, 12, 16 and 24 in 32).
inline constexpr uint32_t Em21FireMasks[4] = {0xff, 0xfff, 0xffff, 0xffffff};

extern const KindFxSource Em21HitFx;
