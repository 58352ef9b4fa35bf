#pragma once
// The world position of a model joint of a kind's enemy (its position when it has no model).
#include <cstdint>

#include "game/effect/joint_position.h"
#include "game/object/game_object.h"

inline Vec4 kind_joint_at(const GameObject* o, uint32_t joint) {
  Vec4 at = o->position;
  if (o->model.get() != nullptr) joint_world_position(o, uint16_t(0x8000 | joint), &at);
  return at;
}
