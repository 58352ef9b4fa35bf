#pragma once
// Quaternions of the camera's roll (and of attached parts): (x, y, z, w), w the scalar.
#include <cstdint>

#include "sdk/vu0_types.h"

// (axis sin(a/2), cos(a/2)) for a 12-bit angle: the half angle is the 16-bit angle shifted
// arithmetically, so angles read as negative halve toward minus infinity.
void quat_from_axis_angle12(Vec4& out, const Vec4& axis, int32_t angle);
// The same for an angle in radians.
void quat_from_axis_angle(Vec4& out, const Vec4& axis, float radians);
// The quaternion's matrix built without the factor 2 on its products: for a unit quaternion it
// is the mean of the identity and the rotation, so a vector across the axis turns by half the
// angle (and shortens). Every camera roll goes through it, so the picture rolls by half the
// stored roll.
void quat_to_matrix(Mat4& out, const Vec4& q);
