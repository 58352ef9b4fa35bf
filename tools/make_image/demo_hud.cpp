#include "demo_hud.h"

#include <cmath>

namespace demo_image {
namespace {

constexpr uint8_t kPsmct32 = 0x00;
constexpr uint8_t kOpaque = 0x80;  // alpha 0x80: opaque on the GS, and above the bars' test of 127

}  // namespace

// Recipe: 256 x 256 32-bit texels. The top half (v < 128), where the frames' rectangles lie, is a
// light grey (200) crossed every 8 texels by a darker line (120), so a frame reads as framed;
// the bottom half, where the bars, orbs and emblem lie, is near white (240), so each bar shows
// in its layout record's colour. Every texel is opaque.
std::vector<uint8_t> hud_sheet_texels() {
  std::vector<uint8_t> out(size_t(kHudSheetSize) * kHudSheetSize * 4);
  for (uint32_t y = 0; y < kHudSheetSize; ++y)
    for (uint32_t x = 0; x < kHudSheetSize; ++x) {
      uint8_t* t = &out[(size_t(y) * kHudSheetSize + x) * 4];
      const uint8_t v = y >= 128 ? 240 : (x % 8 == 0 || y % 8 == 0) ? 120 : 200;
      t[0] = t[1] = t[2] = v;
      t[3] = kOpaque;
    }
  return out;
}

namespace {

// Recipe: 64 x 64 32-bit texels, a white disc fading from the middle to nothing at radius 32
// (alpha falls with the colour).
std::vector<uint8_t> glow_texels() {
  std::vector<uint8_t> out(size_t(kHudGlowSize) * kHudGlowSize * 4);
  for (uint32_t y = 0; y < kHudGlowSize; ++y)
    for (uint32_t x = 0; x < kHudGlowSize; ++x) {
      const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
      const float k = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 32.0f);
      uint8_t* t = &out[(size_t(y) * kHudGlowSize + x) * 4];
      t[0] = t[1] = t[2] = uint8_t(255 * k);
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
  return {sheet(kHudSheetId, 8, hud_sheet_texels()), sheet(kHudGlowId, 6, glow_texels())};
}

}  // namespace demo_image
