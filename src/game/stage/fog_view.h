#pragma once
// The fog values of the view: the distance that the view packet sends (its quadword 19), set
// by the area fog set-up with the fog colour word (class/c_scene2d.h's g_FogColour).
#include <cstdint>

extern float g_FogDistance;

// Copies the fog colour word into the FOGCOL value of both header packets of stage slot i.
void scr_set_fog_colour_both(int32_t slot);
