/*
 * Holds the scale and fog colour the primitive lists read.
 */
#include "class/c_scene2d.h"

float scene_2d_scale = 1.0f;
uint32_t g_FogColour = 0;
