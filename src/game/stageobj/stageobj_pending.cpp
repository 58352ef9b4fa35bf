#include "game/stageobj/damage_props.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

void sobj5_1e_place(GameObject*, const void*) {}
void sobj6_5c_run(GameObject*) {}
GameObject* sobj5_51_create_for(GameObject*) { return nullptr; }
int32_t sobj5_1e_flag_test(GameObject*) { return 0; }
void sobj5_b8_sparkles(GameObject*) {}
