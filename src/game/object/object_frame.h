#pragma once
// Services of the object layer that the in-area frame calls: targeting, collision groups and
// radii, the hit-volume list and test, and class creation by number.
#include <cstdint>

struct GameObject;

void target_table_rebuild();
void target_candidates_rebuild();
void collision_groups_update();
void collision_radius_changes();
void hit_volume_list_clear();
void hit_volume_test_all();
void hit_reactions_run();
GameObject* obj_create_by_class(uint8_t cls, uint8_t kind, uint8_t sub);
