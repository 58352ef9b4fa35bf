// Stand-ins until the zones are built.
#include "game/stage/stage_frame.h"

void zone_table_clear() {}
void zone_routing_clear() {}
