#pragma once
// The fog colour of the stage slots' header packets, set by the area fog set-up (the view
// object keeps the colour word and the distance).
#include <cstdint>

// Copies the fog colour word into the FOGCOL value of stage slot i's header packet of the
// current frame buffer; an empty slot is left alone.
void scr_set_fog_colour(int32_t slot);
// The same for both frame buffers' header packets.
void scr_set_fog_colour_both(int32_t slot);
