#pragma once
// The alpha and scale animations of family 11's animated sprites (kind 8) and quads (kind 9),
// and where each kind keeps them in its parameter block.
#include <cstdint>

#include "game/effect/color_cycle.h"
#include "game/effect/effect_core.h"

namespace fx11 {

// Wave: alpha = trunc((sin(phase) + 1) x 0.5 x amp) + base, phase += speed. Flicker: one random
// bit raises alpha by step (up to max) or lowers it (down to min).
struct AlphaAnim {
  uint8_t base;
  uint8_t on;
  int16_t speed;
  uint8_t flicker;
  uint8_t min, max;
  uint8_t step;  // the wave's amplitude
  uint16_t phase;
};
static_assert(sizeof(AlphaAnim) == 10);

struct ScaleAnim {
  uint8_t on;
  uint8_t flicker;
  uint16_t base;
  int16_t speed;
  uint16_t phase;  // the flicker's minimum
  uint16_t amp;    // the flicker's maximum
  uint16_t step;
};
static_assert(sizeof(ScaleAnim) == 12);

struct SpriteFields {
  AlphaAnim alpha;
  uint8_t pad[2];
  ColorCycle cycle;
  ScaleAnim scale;
};
static_assert(sizeof(SpriteFields) == 32);

struct QuadFields {
  float w, d;  // half-width and half-depth of the quad
  AlphaAnim alpha;
  uint8_t pad[2];
  ColorCycle cycle;
};
static_assert(sizeof(QuadFields) <= 32);

template <typename T>
T& fields(EffectInstance* e) {
  return *std::launder(reinterpret_cast<T*>(e->parameters));
}

// One step of the colour cycle (red, green, blue while it runs) and of the alpha animation.
void colour_and_alpha_step(EffectInstance* e, ColorCycle& cycle, AlphaAnim& a);
// An instance made from a placed record rather than by its maker holds whatever table word the
// record's bytes held: a running cycle whose table is not a word-aligned run of console memory is
// stopped (reported once); false then.
bool colour_cycle_ok(ColorCycle& cycle);

}  // namespace fx11
