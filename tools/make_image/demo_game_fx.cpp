// The whole-game effect banks: the dust and smoke (bank 0), the small glows and sparks (2), the
// body glows and the struck rings (5) and the limbs' glow (6).
#include "demo_game_fx.h"

#include "demo_area.h"
#include "demo_area_fx.h"
#include "demo_hud.h"

namespace demo_image {
namespace {

using demo_area::FxImage;

constexpr uint8_t kDustBank = 0, kGlowBank = 2, kBodyBank = 5, kLimbBank = 6;
constexpr uint8_t kTextureKind = demo_area::kFxTextureKind;

// Banks 0 and 6 have textures of their own: the code-drawn spark, ring and streak.
constexpr uint8_t kDustSpark[3] = {150, 130, 105}, kDustRing[3] = {170, 150, 125},
                  kDustStreak[3] = {140, 120, 100};
constexpr uint8_t kLimbSpark[3] = {250, 120, 60}, kLimbRing[3] = {250, 160, 100},
                  kLimbStreak[3] = {250, 100, 50};

// Bank 5's two images on the shadow texture, near white (the effects' colours tint them).
constexpr FxImage kBodyGlow{0, 0, 32, 32}, kBodyRing{0, 32, 32, 32};
constexpr uint8_t kBodyRgb[3] = {240, 240, 250};
// The struck burst's rings take bank 5's list 7.
constexpr uint32_t kBodyRingList = 7;

// Each list shows one image for 4 updates and loops back to it: the kinds end their own effects.
std::vector<fixture::EffectFrame> held(uint16_t image) { return {{image, 4}, {0, 1, true}}; }

fixture::Chunk effect_data(uint8_t bank, fixture::Bytes blob) {
  return {.type = 130, .id = demo_area::chunk_id(0, bank, 0), .bytes = std::move(blob)};
}

fixture::Chunk look_texture(uint8_t bank, const uint8_t (&spark)[3], const uint8_t (&ring)[3],
                            const uint8_t (&streak)[3]) {
  return {.type = 128,
          .id = demo_area::chunk_id(kTextureKind, bank, 0),
          .bytes = demo_area::fx_look_textures(spark, ring, streak)};
}

// Bank 2: every list shows the whole glow sheet, a white disc fading to its rim.
fixture::Bytes glow_data() {
  constexpr FxImage sheet{0, 0, kHudGlowSize, kHudGlowSize};
  std::vector<std::vector<fixture::EffectFrame>> lists(kGlowLists, held(0));
  return fixture::effect_blob(lists, {demo_area::fx_image_record(sheet)});
}

// Bank 5: list 7 the ring, the others the glow.
fixture::Bytes body_data() {
  std::vector<std::vector<fixture::EffectFrame>> lists;
  for (uint32_t n = 0; n < kBodyLists; ++n) lists.push_back(held(n == kBodyRingList ? 1 : 0));
  return fixture::effect_blob(
      lists, {demo_area::fx_image_record(kBodyGlow), demo_area::fx_image_record(kBodyRing)});
}

}  // namespace

void paint_body_glow_images(std::vector<uint8_t>& shadow_texels) {
  demo_area::fx_paint_spark(shadow_texels, kBodyGlow, kBodyRgb);
  demo_area::fx_paint_ring(shadow_texels, kBodyRing, kBodyRgb);
}

// Recipe: the textures of banks 0 and 6 (type 128, ids 0x0b and 0x60b), then the effect data
// (type 130) of banks 0 (lists 0-11 over its spark, ring and streak), 2, 5 and 6 (list 0).
std::vector<fixture::Chunk> game_effect_chunks() {
  return {
      look_texture(kDustBank, kDustSpark, kDustRing, kDustStreak),
      look_texture(kLimbBank, kLimbSpark, kLimbRing, kLimbStreak),
      effect_data(kDustBank, demo_area::fx_look_data(kDustLists)),
      effect_data(kGlowBank, glow_data()),
      effect_data(kBodyBank, body_data()),
      effect_data(kLimbBank, demo_area::fx_look_data(kLimbLists)),
  };
}

}  // namespace demo_image
