/*
 * Supplies an empty light_apply_to_object, leaving the model passed in unchanged.
 */
#include "game/stage/lighting.h"

void light_apply_to_object(Model*) {}
