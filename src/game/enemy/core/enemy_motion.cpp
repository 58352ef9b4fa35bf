/*
 * Reads and clears the motion's key flags, from track 0 when the controller is layered and from
 * its event fields otherwise, and tests and disturbs the water at the enemy's position.
 */
#include "game/enemy/core/enemy_motion.h"

#include <algorithm>

#include "base/calc.h"
#include "class/c_motion.h"
#include "game/object/game_object.h"
#include "game/stage/water.h"

namespace {
constexpr float kWakeMinimum = 1.0f;
constexpr float kWakeScale = 0.2f;
constexpr float kWakeMaximum = 16.0f;
constexpr uint8_t kLayeredKind = 1;
}  // namespace

uint32_t enemy_motion_flags(MotionController* c) {
  if (c == nullptr) return 0;
  if (c->kind == kLayeredKind) return motion_get_event(static_cast<MotionControllerLayers*>(c), 0);
  return c->event;
}

void enemy_motion_flags_clear(MotionController* c) {
  if (c == nullptr) return;
  if (c->kind == kLayeredKind) {
    auto* layers = static_cast<MotionControllerLayers*>(c);
    motion_set_track_flags(layers, 0, 0);
    motion_clear_events(layers, 0);
    return;
  }
  c->event = 0;
  c->prev_event = 0;
}

bool enemy_in_water(GameObject* o) {
  if (o->flags & kObjAreaA02) return false;
  const float level = water_level_at(o->position);
  // The no-water value is ruled out first, so it is not compared as a height.
  return level != kWaterNoLevel && level > o->position.y;
}

void enemy_water_impulse(GameObject* o) {
  const float moved = calc_vec_distance(o->position, o->prev_position);
  if (moved <= kWakeMinimum) return;
  // A move of 10 gives strength 2; the cap of 16 is reached at 80.
  water_add_impulse(o->position, std::min(moved * kWakeScale, kWakeMaximum));
}
