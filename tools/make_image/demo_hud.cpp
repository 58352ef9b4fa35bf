#include "demo_hud.h"

#include <cmath>

namespace demo_image {
namespace {

constexpr uint8_t kPsmct32 = 0x00;
constexpr uint8_t kNearWhite = 0x73;
constexpr uint8_t kOpaque = 0x80;  // alpha 0x80: opaque on the GS, and above the bars' test of 127

}  // namespace

// Recipe: 128 x 128 32-bit texels (the resident file's load area holds 256 KB, the sheet
// takes 64 KB of it), all near white (0x73: a texel's 0x80 is the drawing's full colour) and
// opaque, so every frame, bar, orb and emblem shows
// in its layout record's colour; the rectangles past the sheet's edge wrap onto it.
std::vector<uint8_t> hud_sheet_texels() {
  std::vector<uint8_t> out(size_t(kHudSheetSize) * kHudSheetSize * 4);
  for (size_t i = 0; i < out.size(); i += 4) {
    out[i] = out[i + 1] = out[i + 2] = kNearWhite;
    out[i + 3] = kOpaque;
  }
  return out;
}

namespace {

// Recipe: 32 x 32 32-bit texels, a white disc (0x80, the full colour) fading from the middle to
// nothing at radius 16 (alpha falls with the colour).
std::vector<uint8_t> glow_texels() {
  std::vector<uint8_t> out(size_t(kHudGlowSize) * kHudGlowSize * 4);
  for (uint32_t y = 0; y < kHudGlowSize; ++y)
    for (uint32_t x = 0; x < kHudGlowSize; ++x) {
      const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
      const float k = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f);
      uint8_t* t = &out[(size_t(y) * kHudGlowSize + x) * 4];
      t[0] = t[1] = t[2] = uint8_t(kOpaque * k);
      t[3] = uint8_t(kOpaque * k);
    }
  return out;
}

fixture::Chunk sheet(uint32_t id, uint8_t log2, std::vector<uint8_t> texels) {
  fixture::TexSetSpec set;
  set.textures = {{log2, log2, kPsmct32, 0, 0}};
  set.images = {std::move(texels)};
  return {.type = 128, .id = id, .bytes = fixture::texture_set(set)};
}

}  // namespace

std::vector<fixture::Chunk> hud_sheet_chunks() {
  return {sheet(kHudSheetId, 7, hud_sheet_texels()), sheet(kHudGlowId, 5, glow_texels())};
}

}  // namespace demo_image
