#pragma once
// Services of the object layer that the in-area frame calls: targeting and class creation by
// number (collision groups and the hit-volume list have headers of their own).
#include <cstdint>

#include "game/object/collision_group.h"
#include "game/object/hit_volume.h"

struct GameObject;

void target_table_rebuild();
void target_candidates_rebuild();
GameObject* obj_create_by_class(uint8_t cls, uint8_t kind, uint8_t sub);
