#pragma once
// The made area's enemies: the enemy set and the navigation block of area 0x209, and the foot
// soldier's file (its figure, texture, motions and the blade part it carries).
#include "demo_image.h"

namespace demo_area {

fixture::Bytes enemy_set();
fixture::Bytes navigation();
fixture::Bytes soldier_ldt();

}  // namespace demo_area
