// The effect looks drawn in code: a spark, a ring and a streak on one texture, and the frame
// lists that show them; the player's look is one of them.
#include "demo_area_fx.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo_area_figure.h"
#include "fixtures/effect_data_builder.h"

namespace demo_area {
namespace {

constexpr uint32_t kSide = 64;
constexpr uint8_t kOpaque = 0x80;

// Puts one texel of colour `rgb` at brightness `k` (0-1); the alpha follows the brightness, so
// the edges fade out whichever blend draws it.
void put(fixture::Bytes& img, uint32_t x, uint32_t y, const uint8_t (&rgb)[3], float k) {
  k = std::clamp(k, 0.0f, 1.0f);
  uint8_t* t = &img[(size_t(y) * kSide + x) * 4];
  for (int c = 0; c < 3; ++c) t[c] = uint8_t(std::lround(rgb[c] * k));
  t[3] = uint8_t(std::lround(kOpaque * k));
}

// The distance of texel (x, y) of an image from its centre, in halves of its size (1 at the
// middle of an edge).
float from_centre(const FxImage& im, uint32_t x, uint32_t y) {
  const float dx = (float(x - im.u) + 0.5f) / (im.width / 2.0f) - 1.0f;
  const float dy = (float(y - im.v) + 0.5f) / (im.height / 2.0f) - 1.0f;
  return std::sqrt(dx * dx + dy * dy);
}

// Paints image `im` in colour `rgb` at the brightness `k(x, y)` gives each texel.
template <typename F>
void fill(fixture::Bytes& img, const FxImage& im, const uint8_t (&rgb)[3], F k) {
  for (uint32_t y = im.v; y < uint32_t(im.v + im.height); ++y)
    for (uint32_t x = im.u; x < uint32_t(im.u + im.width); ++x) put(img, x, y, rgb, k(x, y));
}

// The image each frame list shows: the ring for the rings and flat flashes (3, 4, 7), the
// streak for the slashes, rays and bolts and the flying sprites (5, 6, 8), the spark for the
// rest (the player's look; other looks built on the same recipe show the same by number).
uint16_t image_of_list(uint32_t list) {
  switch (list) {
    case 3:
    case 4:
    case 7:
      return 1;
    case 5:
    case 6:
    case 8:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

fixture::EffectImage fx_image_record(const FxImage& im) {
  // Anchored at its middle; texel units of 1/16.
  return {int16_t(-im.width / 2), int16_t(-im.height / 2), uint16_t(im.u * 16),
          uint16_t(im.v * 16),    int16_t(im.width * 16),  int16_t(im.height * 16)};
}

void fx_paint_spark(fixture::Bytes& texels, const FxImage& im, const uint8_t (&rgb)[3]) {
  fill(texels, im, rgb,
       [&im](uint32_t x, uint32_t y) { return 1.6f * (1.0f - from_centre(im, x, y)); });
}

void fx_paint_ring(fixture::Bytes& texels, const FxImage& im, const uint8_t (&rgb)[3]) {
  fill(texels, im, rgb, [&im](uint32_t x, uint32_t y) {
    return 1.0f - std::fabs(from_centre(im, x, y) - 0.7f) / 0.25f;
  });
}

// Recipe: one 64 x 64 32-bit texture, transparent black where no image lies:
// - the spark (texels 0-31, 0-31): a dot of colour `spark`, full out to 3/8 of its half size and
//   fading linearly to nothing at its edge (brightness 1.6 (1 - d) of the distance d from the
//   middle);
// - the ring (32-63, 0-31): a band of colour `ring` round the middle at 0.7 of the half size,
//   0.25 wide each side, fading linearly to both sides;
// - the streak (0-63, 32-63): colour `streak`, full down its middle and fading across as
//   1.6 (1 - c) of the distance c from it, the same along its whole height (the trails lay
//   their length along it).
fixture::Bytes fx_look_textures(const uint8_t (&spark)[3], const uint8_t (&ring)[3],
                                const uint8_t (&streak)[3]) {
  fixture::Bytes img(kSide * kSide * 4, 0);
  fx_paint_spark(img, kFxSpark, spark);
  fx_paint_ring(img, kFxRing, ring);
  fill(img, kFxStreak, streak, [](uint32_t x, uint32_t) {
    const float c = std::fabs((float(x - kFxStreak.u) + 0.5f) / (kFxStreak.width / 2.0f) - 1.0f);
    return 1.6f * (1.0f - c);
  });
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}};
  set.images = {img};
  return fixture::texture_set(set);
}

// Recipe: the blob of frame lists 0 to lists - 1, each its image for 4 updates and a loop
// record back to it (so a list never ends an effect: the kinds end their own), and the image
// table: 0 the spark, 1 the ring, 2 the streak, each anchored at its middle.
fixture::Bytes fx_look_data(uint32_t lists) {
  std::vector<std::vector<fixture::EffectFrame>> out;
  for (uint32_t n = 0; n < lists; ++n) out.push_back({{image_of_list(n), 4}, {0, 1, true}});
  return fixture::effect_blob(
      out, {fx_image_record(kFxSpark), fx_image_record(kFxRing), fx_image_record(kFxStreak)});
}

fixture::Bytes fx_textures() { return fx_look_textures(kFxSparkRgb, kFxRingRgb, kFxStreakRgb); }
fixture::Bytes fx_data() { return fx_look_data(kFxFrameLists); }

}  // namespace demo_area
