// Whether the target stands where an appearance waits for it: a placed enemy appears at the
// latest when its count is reached; a placement without an appearance distance at once.
#include <cmath>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle_heading.h"

namespace {
constexpr float kDistanceUnit = 100.0f;
constexpr float kDistanceBand = 100.0f;
}  // namespace

int32_t enemy_target_in_window(GameObject* o, const EnemyWindow* w) {
  EnemyObject* e = enemy_of(o);
  if (e->placed_flags != 0 && w->count_limit != 0) {
    if (e->window_count >= w->count_limit) return 1;
    ++e->window_count;
  }
  const uint32_t distance = e->spawn_mode >> 4;
  if (distance == 0) return 1;
  const float appear_at = float(distance) * kDistanceUnit;
  if (w->height != 0) {
    const Vec4* point = e->target_point.get();
    if (point == nullptr || !(std::fabs(point->y - e->position.y) < float(w->height))) return 0;
  }
  if (w->near_distance != 0) {
    if (e->target_hdist > appear_at) return 0;
    if (e->target_hdist < float(w->near_distance)) return 1;
  } else if (!(std::fabs(e->target_hdist - appear_at) < kDistanceBand)) {
    return 0;
  }
  if (w->facing != 0 && obj_turn_step(e, e->target_angle, w->facing) != 0) return 0;
  return 1;
}
