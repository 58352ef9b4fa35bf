#pragma once
// The collision world as a room with moving groups 0-2 would build it, so that the areas' group
// requests take, and the end value each group was last moved to.
#include <gtest/gtest.h>

#include "game/object/collision_world.h"

namespace areatest {

inline void moving_groups(bool on) {
  CollisionWorld* w = collision_world_get();
  ASSERT_NE(w, nullptr);
  w->has_groups = on ? 1 : 0;
  for (uint32_t g = 0; g < 3; ++g) {
    w->group_lists[g].count = on ? 1 : 0;
    w->groups[g].end_mode = 0;
  }
}
inline uint32_t group_end(uint32_t g) { return collision_world_get()->groups[g].end_mode; }

}  // namespace areatest
