#pragma once
// The armoured giant (enemy kind 0x17) of the made area: its file, a figure of its own skeleton
// in armour plates that break away, its motions and the weapon part it carries.
#include "demo_image.h"

namespace demo_area {

fixture::Bytes em17_ldt();

}  // namespace demo_area
