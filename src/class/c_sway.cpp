#include "class/c_sway.h"

SwayOscillator scene_sway{};
