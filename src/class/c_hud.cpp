/*
 * Holds the HUD at full alpha for 600 calls after a change, then fades it by 0.01 a call, and
 * packs a darkened colour.
 */
#include "class/c_hud.h"

namespace {
constexpr uint16_t kHoldFrames = 600;
constexpr float kFadeStep = 0.01f;
}  // namespace

void hud_fade_step(HudRecord* hud, uint32_t changed) {
  if (changed) {
    hud->hold_timer = kHoldFrames;
    hud->alpha = 1.0f;
  } else if (hud->hold_timer > 0) {
    --hud->hold_timer;
  } else if (hud->alpha > kFadeStep) {
    hud->alpha = hud->alpha - kFadeStep;
  } else {
    hud->alpha = 0.0f;
  }
}

uint32_t hud_dim_colour(const HudRecord* hud, uint32_t shift) {
  // Shifting by the type's width or more is undefined, so the amount is reduced first.
  uint32_t s = shift & 31;
  return uint32_t(hud->colour[0]) >> s | (uint32_t(hud->colour[1]) >> s) << 8 |
         (uint32_t(hud->colour[2]) >> s) << 16;
}

void hud_game_init(HudRecord*) {}
