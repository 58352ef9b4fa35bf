#pragma once
// Services of the object layer that the in-area frame calls: class creation by number
// (collision groups, the hit-volume list and targeting have headers of their own).
#include <cstdint>

#include "game/object/collision_group.h"
#include "game/object/hit_volume.h"
#include "game/object/targeting.h"

struct GameObject;

GameObject* obj_create_by_class(uint8_t cls, uint8_t kind, uint8_t sub);
