#pragma once
// The body set-up the player types share before their own parts and objects: the motion
// controller bound to the model with its layers and joint masks, the collision dimensions and
// probes, the two hit volumes, and the collision sphere record with its one sphere.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// One hit volume: the model joint it follows, its radius and point (equal at both ends), flags.
struct PlVolumeShape {
  uint32_t joint;
  float radius;
  Vec4 point;
  uint32_t flags;
};

// False (reported) without a motion controller or a model: the set-up cannot go on.
bool pl_body_motion_setup(GameObject* player);
// The five collision dimensions, the floor probe, the body and the first segment probe.
void pl_body_collision_setup(GameObject* player);
// False (reported) when the volumes cannot be attached.
bool pl_body_volumes_setup(GameObject* player, const PlVolumeShape (&volumes)[2]);
// The sphere record with `body` as its first vector, the object's spheres in the player's own
// storage, and one sphere added from the body vector and the aux vector.
void pl_body_spheres_setup(GameObject* player, const Vec4& body);
// `ref_point` on joint 12, which lock-on distances are measured from, and the model's reference
// sphere of the radius on joint 0.
void pl_body_reference_setup(GameObject* player, float radius);
