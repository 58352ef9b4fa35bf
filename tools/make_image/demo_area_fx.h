#pragma once
// The player's effect look (effect data bank 7, entry 0) that the weapon files carry: its
// texture set and its blob of image records and frame lists, which the struck bursts and the
// weapons' effects of the player draw from.
#include <cstdint>

#include "fixtures/effect_data_builder.h"
#include "fixtures/fixtures.h"

namespace demo_area {

// The look's texture set is registered under id 0x0b + bank x 0x100 + entry x 0x10000, the id
// the effect data's registration looks its texture up by.
inline constexpr uint8_t kFxBank = 7, kFxEntry = 0, kFxTextureKind = 0x0b;
// The three images of the look and where they lie in its 64 x 64 texture, in texels.
struct FxImage {
  uint16_t u, v, width, height;
};
inline constexpr FxImage kFxSpark{0, 0, 32, 32}, kFxRing{32, 0, 32, 32}, kFxStreak{0, 32, 64, 32};
// The frame lists the blob carries (0-13) and the image each shows.
inline constexpr uint32_t kFxFrameLists = 14;
// The spark's gold and the streak's pale blue at their brightest (the texels' colours).
inline constexpr uint8_t kFxSparkRgb[3] = {250, 200, 60}, kFxStreakRgb[3] = {150, 200, 250},
                         kFxRingRgb[3] = {240, 240, 250};

fixture::Bytes fx_textures();
fixture::Bytes fx_data();

// A look of the same three images in other colours, and a blob of `lists` frame lists over
// them, for the other owners of effect data (an enemy's file).
fixture::Bytes fx_look_textures(const uint8_t (&spark)[3], const uint8_t (&ring)[3],
                                const uint8_t (&streak)[3]);
fixture::Bytes fx_look_data(uint32_t lists);

// The pieces of those recipes, for a texture another file shares with other owners: the image
// record of `im` (anchored at its middle), and the spark and the ring painted into `im` of a
// 64 x 64 32-bit texel array.
fixture::EffectImage fx_image_record(const FxImage& im);
void fx_paint_spark(fixture::Bytes& texels, const FxImage& im, const uint8_t (&rgb)[3]);
void fx_paint_ring(fixture::Bytes& texels, const FxImage& im, const uint8_t (&rgb)[3]);

}  // namespace demo_area
