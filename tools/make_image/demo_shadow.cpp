#include "demo_shadow.h"

#include <algorithm>
#include <cmath>

namespace demo_image {
namespace {

constexpr uint8_t kPsmct32 = 0x00;
constexpr uint8_t kOpaque = 0x80;  // a texel's 0x80 is full alpha on the GS

}  // namespace

// Recipe (ours): 32 x 32 32-bit texels, black. The shadow quads read only the rectangle u 0.75
// to 1, v 0.375 to 0.625 (texels 24-31 across, 12-19 down): there the alpha is a soft disc, full
// over its inner half and falling evenly to nothing at the rectangle's edges, so each joint or
// bone lays a blot that fades into the ground. Everywhere else the alpha is 0, so a filtered read
// at the rectangle's border blends toward nothing.
std::vector<uint8_t> shadow_texels() {
  constexpr float kSize = kShadowTextureSize;
  constexpr float kX0 = 0.75f * kSize, kY0 = 0.375f * kSize, kSide = 0.25f * kSize;
  std::vector<uint8_t> out(size_t(kShadowTextureSize) * kShadowTextureSize * 4, 0);
  for (uint32_t y = 0; y < kShadowTextureSize; ++y)
    for (uint32_t x = 0; x < kShadowTextureSize; ++x) {
      // Texel centres against the rectangle's middle, in halves of its side (1 at an edge).
      const float dx = (float(x) + 0.5f - kX0 - kSide / 2) / (kSide / 2);
      const float dy = (float(y) + 0.5f - kY0 - kSide / 2) / (kSide / 2);
      const float r = std::sqrt(dx * dx + dy * dy);
      const float k = std::clamp(2.0f * (1.0f - r), 0.0f, 1.0f);
      out[(size_t(y) * kShadowTextureSize + x) * 4 + 3] = uint8_t(std::lround(kOpaque * k));
    }
  return out;
}

fixture::Chunk shadow_texture_chunk() {
  fixture::TexSetSpec set;
  set.textures = {{5, 5, kPsmct32, 0, 0}};
  set.images = {shadow_texels()};
  return {.type = 128, .id = kShadowTextureId, .bytes = fixture::texture_set(set)};
}

}  // namespace demo_image
