#pragma once
// The made area's stage chunks: its texture set, its stage model and its light set.
#include <vector>

#include "demo_area_geometry.h"
#include "fixtures/fixtures.h"

namespace demo_area {

fixture::Bytes stage_textures();
fixture::Bytes stage_model();
fixture::Bytes light_set();
// The same chunks for another room: the stage model of its quads (floors part 0, the rest
// part 1) on the cells of its area's grid exponent, and the light set with its one zone
// centred at (cx, cy, cz).
fixture::Bytes stage_model_of(const std::vector<Quad>& quads, uint8_t grid_exponent);
fixture::Bytes light_set_at(float cx, float cy, float cz);

}  // namespace demo_area
