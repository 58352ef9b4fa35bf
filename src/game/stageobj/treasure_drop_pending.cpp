/*
 * Accepts pickup drop calls without effect; unlike sobj5_a3_create, it records nothing.
 */
#include "game/stageobj/stageobj_services.h"

void sobj5_a3_drop(GameObject*, uint16_t, uint8_t, uint16_t) {}
