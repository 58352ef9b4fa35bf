#pragma once
// Aiming one model joint at a point (a head or a gun turning toward a target) with a bounded,
// smoothed turn, kept in the object's look-at block. The caller sets the target every frame for
// as long as the joint should track it; once it stops, the aim relaxes back to the animated pose
// and the look-at ends by itself.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// Stores the target (w = 1) and the two joints; a look-at that was not running starts from the
// aim joint's animated z axis. Nothing without a model or with a joint outside it.
void obj_look_at_set(GameObject* o, uint32_t aim_joint, uint32_t ref_joint, const Vec4& target);
// Once a frame after the joint matrices are computed: moves the aim direction toward the target
// (or back toward the animated pose), kept in front of the reference joint and within its
// vertical swing.
void obj_look_at_update(GameObject* o);
// Before drawing: writes the aim into the joint's world matrix and brings the joints after it
// along. A running event switches the look-at off instead.
void obj_look_at_apply(GameObject* o);

// Aims the joint at the player's head (joint 12), as an enemy or a room figure that watches
// the player does each frame; nothing while the player has no model.
void enemy_look_at_player(GameObject* o, uint8_t joint, uint8_t second_joint);

// Hands the update and the apply to the object step; called once at start-up.
void obj_look_at_install();
