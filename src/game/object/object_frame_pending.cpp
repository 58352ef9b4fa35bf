// Stand-ins until targeting and class creation are built.
#include "game/object/object_frame.h"

void target_table_rebuild() {}
void target_candidates_rebuild() {}
GameObject* obj_create_by_class(uint8_t, uint8_t, uint8_t) { return nullptr; }
