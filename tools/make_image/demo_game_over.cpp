/*
 * Builds the game over's picture by testing each texel for ink and storing a palette index, and
 * its music by summing two sine tones.
 */
#include "demo_game_over.h"

#include <cmath>

#include "demo_font.h"
#include "demo_music.h"
#include "demo_palette.h"

namespace demo_image {
namespace {

constexpr uint8_t kPsmt8 = 0x13;
enum : uint8_t { kGround, kInk };

}  // namespace

bool game_over_ink(uint32_t x, uint32_t y) {
  // Signed, since texels left of or above the centred words give negative offsets, which text_ink
  // gets as they are.
  const int32_t tx = int32_t(kGameOverWidth - text_width(kGameOverText, kGameOverScale)) / 2;
  const int32_t ty = int32_t(kGameOverHeight - kFontH * kGameOverScale) / 2;
  return text_ink(kGameOverText, kGameOverScale, int32_t(x) - tx, int32_t(y) - ty);
}

fixture::Bytes game_over_picture() {
  fixture::Bytes texels(size_t(kGameOverWidth) * kGameOverHeight, kGround);
  for (uint32_t y = 0; y < kGameOverHeight; ++y)
    for (uint32_t x = 0; x < kGameOverWidth; ++x)
      if (game_over_ink(x, y)) texels[size_t(y) * kGameOverWidth + x] = kInk;
  Palette8 palette{};
  palette[kGround] = kGameOverGround;
  palette[kInk] = kGameOverInk;
  fixture::TexSetSpec set;
  // The sizes are powers of two, 2^8 x 2^6 = 256 x 64, so they must change together with
  // kGameOverWidth and kGameOverHeight.
  set.textures = {{8, 6, kPsmt8, 0, 1}};
  set.images = {texels};
  set.seed = 1252;
  return texture_set_with_palettes(set, {{palette}});
}

std::vector<uint8_t> game_over_music_ogg() {
  return music_ogg(588, kMusicRate * kGameOverMusicSeconds, [](double t) {
    // A fourth falling to the root over the first two seconds, then the root held and fading.
    const double upper = t < 2 ? 0.2 * (1 - t / 2) : 0;
    // The fade is 0.5 at t = 3 and 0 at t = 4, where the music ends; with a larger
    // kGameOverMusicSeconds it would go negative and the tone would swell again.
    const double fade = t < 2 ? 1 : 1 - (t - 2) / 2;
    return fade * (0.25 * std::sin(kTwoPi * 196.0 * t) + upper * std::sin(kTwoPi * 261.63 * t));
  });
}

}  // namespace demo_image
