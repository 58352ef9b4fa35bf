#include "demo_game_data.h"

#include <cmath>

#include "demo_game_fx.h"
#include "demo_hud.h"
#include "demo_image.h"
#include "demo_text.h"

namespace demo_image {
namespace {

constexpr uint8_t kPsmct32 = 0x00;
constexpr uint8_t kOpaque = 0x80;
// The shadow quads sample this sub-rectangle of the texture (in texels of the 64 x 64 image).
constexpr float kBlobU0 = 48, kBlobU1 = 64, kBlobV0 = 24, kBlobV1 = 40;

}  // namespace

// Recipe (ours): 64 x 64 32-bit texels, clear everywhere but a soft black disc filling the
// sub-rectangle the shadows sample, opaque in the middle and fading to nothing at its rim.
std::vector<uint8_t> shadow_texels() {
  std::vector<uint8_t> out(size_t(kShadowSize) * kShadowSize * 4, 0);
  const float cx = (kBlobU0 + kBlobU1) / 2, cy = (kBlobV0 + kBlobV1) / 2;
  const float r = (kBlobU1 - kBlobU0) / 2;
  for (uint32_t y = uint32_t(kBlobV0); y < uint32_t(kBlobV1); ++y)
    for (uint32_t x = uint32_t(kBlobU0); x < uint32_t(kBlobU1); ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / r;
      const float k = std::fmin(1.0f, std::fmax(0.0f, (1.0f - d) * 2.0f));
      out[(size_t(y) * kShadowSize + x) * 4 + 3] = uint8_t(kOpaque * k);
    }
  return out;
}

// Recipe of "Etc\game00.ldt", a LINK container. Loading it resets the resident memory the
// resident data file filled, so it carries again what the game shows from there, and the
// texture the shadows are drawn with:
// - type 30, the main message bank; type 128, the two font pages;
// - type 128, ids 14 and 523: the HUD's sheet and its glow sheet;
// - type 128, id 1291: the shadow texture (looked up once when the game starts), which whole-game
//   effect bank 5 draws from too;
// - the whole-game effect banks 0, 2, 5 and 6, after the textures they draw from.
fixture::Bytes game_data_ldt() {
  std::vector<fixture::Chunk> chunks = {main_message_bank_chunk()};
  for (fixture::Chunk& page : font_page_chunks()) chunks.push_back(std::move(page));
  for (fixture::Chunk& sheet : hud_sheet_chunks()) chunks.push_back(std::move(sheet));
  fixture::TexSetSpec shadow;
  shadow.textures = {{6, 6, kPsmct32, 0, 0}};
  shadow.images = {shadow_texels()};
  paint_body_glow_images(shadow.images[0]);
  chunks.push_back({.type = 128, .id = kShadowTextureId, .bytes = fixture::texture_set(shadow)});
  for (fixture::Chunk& c : game_effect_chunks()) chunks.push_back(std::move(c));
  return fixture::link_container(chunks);
}

}  // namespace demo_image
