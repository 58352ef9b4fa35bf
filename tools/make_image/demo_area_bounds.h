#pragma once
// The made area's collision data and camera data.
#include <vector>

#include "demo_area_geometry.h"
#include "fixtures/fixtures.h"

namespace demo_area {

fixture::Bytes collision_data();
fixture::Bytes camera_data();
// The collision data of another room's quads, on the cells of its area's grid exponent.
fixture::Bytes collision_data_of(const std::vector<Quad>& quads, uint8_t grid_exponent);

}  // namespace demo_area
