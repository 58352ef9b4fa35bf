#pragma once
// The set-up steps the kinds share: the motion binding, the collision body with its wall sphere,
// the hit volumes on model joints, and the draw hook that lets the volumes take hits only while
// the enemy may be hit.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

struct KindMotionBinding {
  uint32_t bind_mask;
  uint32_t mask_a_low, mask_a_high, mask_b_low, mask_b_high;
};
// The controller bound to the model, track 0 on layer 0 of a layered controller, joint masks and
// the controller's flag 0x20.
void kind_bind_motion(GameObject* enemy, const KindMotionBinding& binding);

struct KindBody {
  uint32_t offset;  // of the body in the enemy's extra work
  float wall_radius, wall_top, wall_bottom;
  float probe_top, probe_bottom;
  uint32_t mask;
  float sphere_radius, sphere_height;
};
// One body carries the floor probe and the wall sphere (the probe's reach is its top and bottom);
// collision sphere 0 of the given size is added.
void kind_body_setup(GameObject* enemy, const KindBody& body);

struct KindVolume {
  uint8_t joint;
  Vec4 offset;
  float radius;
  uint32_t flags;
};
// Volumes 0 .. n-1 on their joints, switched on. They are of the struck-body kind 0, the one the
// player side's weapons (kind 5) meet; kind 4 is the player's own body, which only enemy weapons
// strike.
void kind_volumes_setup(GameObject* enemy, const KindVolume* volumes, uint32_t n);

// The draw hook's refresh: off while no_hit_frames runs, else on; then they follow the model.
void kind_volumes_refresh(GameObject* enemy);
