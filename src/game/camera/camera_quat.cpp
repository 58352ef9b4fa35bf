/*
 * Builds quaternions from an axis and an angle, given in 12-bit units or radians, and fills a
 * matrix from a quaternion's products.
 */
#include "game/camera/camera_quat.h"

#include <cmath>

#include "base/calc.h"

void quat_from_axis_angle12(Vec4& out, const Vec4& axis, int32_t angle) {
  // The signed cast keeps negative angles negative when halved; the mask then wraps them into the
  // sine table.
  const int32_t half = int32_t(int16_t(angle)) >> 1;
  const float s = SineTable[half & kAngleMask];
  const float c = SineTable[(half + kAngleQuarter) & kAngleMask];
  out = Vec4{axis.x * s, axis.y * s, axis.z * s, c};
}

void quat_from_axis_angle(Vec4& out, const Vec4& axis, float radians) {
  const float s = std::sin(radians * 0.5f);
  const float c = std::cos(radians * 0.5f);
  out = Vec4{axis.x * s, axis.y * s, axis.z * s, c};
}

void quat_to_matrix(Mat4& out, const Vec4& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  out = {{{1 - (y * y + z * z), x * y + w * z, x * z - w * y, 0},
          {x * y - w * z, 1 - (x * x + z * z), y * z + w * x, 0},
          {x * z + w * y, y * z - w * x, 1 - (x * x + y * y), 0},
          {0, 0, 0, 1}}};
}
