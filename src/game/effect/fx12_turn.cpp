// Velocity turns of family 12's emitters.
#include "game/effect/fx12_turn.h"

#include "base/calc.h"
#include "sdk/vu0_math.h"

namespace fx12 {

// Rotates velocities in place. In tilt_yaw the tilt must come first, since a yaw applied before it
// would be tilted as well.
void tilt_yaw(Vec4& v, int32_t tilt, int32_t yaw) {
  Mat4 x, y, m;
  calc_rot_matrix_x(x, tilt);
  calc_rot_matrix_y(y, yaw);
  Vu0MultiplyMatrix(m, y, x);
  Vu0ApplyMatrix(v, m, v);
}

void turn_to_normal(Vec4& v, const Vec4& normal) {
  static constexpr Vec4 kUp{0, 1, 0, 0};
  Mat4 n;
  calc_matrix_vec_to_vec(n, kUp, normal);
  Vu0ApplyMatrix(v, n, v);
}

}  // namespace fx12
