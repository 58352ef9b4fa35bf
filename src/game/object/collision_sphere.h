#pragma once
// Collision spheres: the bodies objects push each other with. 80 bytes.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

struct CollisionSphere {
  uint8_t active;
  uint8_t active_last;
  int16_t size_frames;
  uint32_t joint;  // Mat4
  int16_t offset_frames;
  int16_t offset_counter;
  uint8_t offset_request;
  Vec4 target_size;
  Vec4 size;
  Vec4 centre;
  Vec4 prev_centre;
};
static_assert(sizeof(CollisionSphere) == 80);

// Sphere count and sphere flags to 0.
void collision_spheres_clear(GameObject* object);
