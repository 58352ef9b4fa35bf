// A stand-in until its owner is built: no collectable effect is counted.
#include "game/effect/area_effects_pending.h"

uint16_t effect_collectable_count() { return 0; }
