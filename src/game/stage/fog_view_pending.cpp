// Stand-in until the stage slots' header packets are built.
#include "game/stage/fog_view.h"

void scr_set_fog_colour_both(int32_t) {}
