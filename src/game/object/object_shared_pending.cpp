/*
 * Empty bodies; the step's 0 means no push frames are left.
 */
#include "game/object/object_shared.h"

int32_t obj_push_step(GameObject*) { return 0; }
void obj_push_stop(GameObject*) {}
void obj_model_step(GameObject*) {}
