#pragma once
// The made event file of area 0x209 ("Event\event209.lev"): the area's opening event, which the
// area script asks for on a new game.
#include <cstdint>

#include "fixtures/fixtures.h"

namespace demo_area {

// The opening event's length in frames and its camera: the eye slides along the room's near wall
// from kEventEyeX0 to kEventEyeX1 at height kEventEyeY and depth kEventEyeZ, looking at the
// player's entry point.
inline constexpr uint16_t kEventFrames = 150;
inline constexpr float kEventEyeX0 = 5250.0f, kEventEyeX1 = 6200.0f;
inline constexpr float kEventEyeY = 1300.0f, kEventEyeZ = 7950.0f;
// The game flag the event's script sets when it has been seen: the area asks for it while clear.
inline constexpr uint32_t kEventSeenFlag = 269;

fixture::Bytes event_lev();

}  // namespace demo_area
