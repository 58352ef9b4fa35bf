#pragma once
// The made area's stage chunks: its texture set, its stage model and its light set.
#include "fixtures/fixtures.h"

namespace demo_area {

fixture::Bytes stage_textures();
fixture::Bytes stage_model();
fixture::Bytes light_set();

}  // namespace demo_area
