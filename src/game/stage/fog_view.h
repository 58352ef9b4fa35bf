#pragma once
// The fog colour of the stage slots' header packets, set by the area fog set-up (the view
// object keeps the colour word and the distance).
#include <cstdint>

// Copies the fog colour word into the FOGCOL value of both header packets of stage slot i.
void scr_set_fog_colour_both(int32_t slot);
