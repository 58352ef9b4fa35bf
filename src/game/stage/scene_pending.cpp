#include "game/stage/scene.h"

void scene_floor_ripple_add(const Vec4&, float) {}
