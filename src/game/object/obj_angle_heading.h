#pragma once
// Turning an object's heading (the yaw of its three angles) toward an angle or a ground-plane
// point, where a point lies against the heading, moving along it, and keeping the model's root
// matrix in step with the yaw. A point is x, z on the ground plane.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// angle_step_toward on the yaw: 1 while still turning, 0 once reached.
int32_t obj_turn_toward(GameObject* o, int32_t target, int32_t step);
int32_t obj_turn_toward_point(GameObject* o, float x, float z, int32_t step);
// angle_ease_toward on the yaw.
int32_t obj_turn_ease(GameObject* o, int32_t target, int32_t divisor, int32_t maximum);

// The signed step toward the target that the kind code tests (the yaw is not changed): 0 within
// one step, else +step for (target - yaw) & 0xfff from 2048 up and -step below.
int32_t obj_turn_step(const GameObject* o, int32_t target, int32_t step);
// The same with the yaw taken as yaw + offset.
int32_t obj_turn_step_offset(const GameObject* o, int32_t offset, int32_t angle, int32_t step);
int32_t obj_turn_step_to_point(const GameObject* o, float x, float z, int32_t step);

int32_t obj_angle_to_point(const GameObject* o, float x, float z);
// (yaw - heading to the point) folded to 0..2048.
int32_t obj_angle_off_point(const GameObject* o, float x, float z);

// The PointSide of an angle against the yaw.
int32_t obj_point_side(const GameObject* o, int32_t angle);
// The same four answers for the direction to a point, decided by the 512 and 1536 turn steps.
int32_t obj_point_quadrant(const GameObject* o, float x, float z);

// Moves x and z by distance along the direction yaw + offset.
void obj_move_along_yaw(GameObject* o, int32_t offset, float distance);
// Adds v, turned about the vertical axis by the angle, to position's x and z.
void obj_offset_rotated(Vec4& position, const Vec4& v, int32_t angle);

// Turns the model's root matrix about the vertical axis through its position so that its heading
// moves as the yaw does, then stores the new yaw. Without a model only the yaw is stored.
void obj_set_yaw_matrix(GameObject* o, int32_t yaw);
// As obj_set_yaw_matrix, then the root's rotation rows are rebuilt from the three angles.
void obj_set_yaw(GameObject* o, int32_t yaw);
// The yaw taken from the model: the heading from the object's position to the point 100 units
// ahead along the root matrix's z axis, set through obj_set_yaw_matrix.
void obj_yaw_from_model(GameObject* o);

// Stores the level, limited to 0.0..1.0, as the first float of the mesh shadow record; nothing
// for an object without one.
void obj_set_fx_level(GameObject* o, float level);
