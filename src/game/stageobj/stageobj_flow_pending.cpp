// Stand-in until the event player keeps the variant byte.
#include "game/stageobj/stageobj_flow.h"

uint8_t event_variant_byte() { return 0; }
