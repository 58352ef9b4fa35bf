#pragma once
// Services of the object layer that the in-area frame calls (collision groups, the hit-volume
// list and targeting have headers of their own; class creation by number is game/stageobj's).
#include <cstdint>

#include "game/object/collision_group.h"
#include "game/object/hit_volume.h"
#include "game/object/targeting.h"
