#include "game/player/character_switch.h"

void pl_character_model_load(GameObject*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void pl_model_groups_set(GameObject*) {}
