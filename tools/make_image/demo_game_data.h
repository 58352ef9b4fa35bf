#pragma once
// The made game data file ("Etc\game00.ldt"), which a new game loads into resident memory in
// place of what the resident data file left there.
#include <cstdint>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kShadowTextureId = 1291, kShadowSize = 64;

// The shadow texture's texels (R, G, B, A bytes, row 0 at the top).
std::vector<uint8_t> shadow_texels();

// The file.
fixture::Bytes game_data_ldt();

}  // namespace demo_image
