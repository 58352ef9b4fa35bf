#pragma once
// The made area's collision data and camera data.
#include "fixtures/fixtures.h"

namespace demo_area {

fixture::Bytes collision_data();
fixture::Bytes camera_data();

}  // namespace demo_area
