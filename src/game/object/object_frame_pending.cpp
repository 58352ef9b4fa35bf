// Stand-ins until targeting, collision groups, hit tests and class creation are built.
#include "game/object/object_frame.h"

void target_table_rebuild() {}
void target_candidates_rebuild() {}
void collision_groups_update() {}
void collision_radius_changes() {}
void hit_volume_list_clear() {}
void hit_volume_test_all() {}
void hit_reactions_run() {}
GameObject* obj_create_by_class(uint8_t, uint8_t, uint8_t) { return nullptr; }
