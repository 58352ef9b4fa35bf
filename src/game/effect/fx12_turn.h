#pragma once
// How family 12 orients its particles' velocities.
#include <cstdint>

#include "sdk/vu0_types.h"

namespace fx12 {

// Tilted about X by `tilt`, then turned about Y by `yaw` (12-bit angles).
void tilt_yaw(Vec4& v, int32_t tilt, int32_t yaw);
// Turned by the rotation that carries the up vector onto `normal`; a zero normal has a zero
// rotation and gives a zero vector.
void turn_to_normal(Vec4& v, const Vec4& normal);

}  // namespace fx12
