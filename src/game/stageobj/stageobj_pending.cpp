#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

void sobj5_1e_place(GameObject*, const void*) {}
void sobj5_e7_run(GameObject*) {}
void sobj6_5c_run(GameObject*) {}
int32_t sobj5_1e_flag_test(GameObject*) { return 0; }
void sobj5_99_move_to(const Vec4*, uint32_t) {}
