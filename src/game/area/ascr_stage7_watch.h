#pragma once
// The watch of the rooms that reveal a hidden object to a player who stands still on one spot
// long enough with no enemy left: the reveal camera turns to the object, orbs scatter around it
// and, after 120 frames, the end flag is set. Areas 0x705 and 0x715 fill it with their values.
#include <cstdint>

#include "game/area/ascr_controllers.h"
#include "sdk/vu0_types.h"

struct AscrWatchValues {
  uint32_t skip_flag;  // the object has been taken: no watch
  uint32_t end_flag;   // the reveal has been seen
  Vec4 spot[4];        // the quadrilateral to stand in (x and z)
  AreaCameraCut reveal;
};
// The watch's statics: the frame count, the step (0 standing, 1 the reveal camera, 2 shown) and
// three spare bytes.
struct AscrWatch {
  uint16_t count;
  uint8_t step;
  uint8_t spare[3];
};
// One frame of the watch; the guards hold before every step, so an enemy that appears during
// the reveal keeps the world frozen until it is gone.
void ascr_watch_step(AscrWatch& watch, const AscrWatchValues& values);
