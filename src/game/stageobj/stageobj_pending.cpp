/*
 * Supplies an empty routine, so calling it changes nothing.
 */
#include "game/stageobj/damage_props.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

void sobj5_b8_sparkles(GameObject*) {}
