#pragma once
// The shadow texture in the resident data file (texture id 1291, which lands in VRAM area 0):
// the soft blot every bone of a shadow-casting object lays on the ground.
#include <cstdint>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kShadowTextureId = 1291;
inline constexpr uint32_t kShadowTextureSize = 32;

// The texture's texels (R, G, B, A bytes, row 0 at the top).
std::vector<uint8_t> shadow_texels();

// The texture as a type-128 chunk of the resident file.
fixture::Chunk shadow_texture_chunk();

}  // namespace demo_image
