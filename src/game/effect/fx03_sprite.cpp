// Described sprites (kind 0): frame, colour, alpha and scale animation chosen from the
// description, animated each frame by a sine wave or a random flicker.
#include <algorithm>

#include "base/calc.h"
#include "game/effect/fx03_internal.h"

namespace fx03 {

namespace {

// One random word serves the whole setup: its low bits vary the scale, and the bits from 12 up
// give the wave's phase or the flicker's start.
void scale_setup(EffectInstance* e, const EffectDescription* d, Rand rnd) {
  ScaleAnim& a = work<SpriteWork>(e).scale;
  const uint32_t r = rnd.r8();
  e->scale = uint16_t(u16(d, kScaleBase) + (r & bit_mask(u8(d, kScaleBits))));
  uint32_t span = u16(d, kScaleRange);
  // Cleared before the early returns, so a sprite without a range has on == 0 and scale_step
  // leaves it alone.
  a = ScaleAnim{};
  if (span == 0) return;
  uint32_t top = uint32_t(e->scale) + span;
  // Keeps the top within 16 bits: scale 65000 with range 1000 is cut to span 535 and top 65535.
  if (top > 0xffff) {
    span = 0xffff - e->scale;
    top = 0xffff;
  }
  // The clamp can leave nothing when the scale is already 65535, and the modulo below must not
  // divide by 0.
  if (span == 0) return;
  a.on = 1;
  if (s16(d, kScaleWave) != 0) {
    a.phase = uint16_t((r >> 12) & 0xfff);
    a.amp = float(span);
    return;
  }
  a.flicker = 1;
  a.f.min = e->scale;
  a.f.max = uint16_t(top);
  // An eighth of the span per step, or 8 when that rounds to 0: span 100 gives 12, span 5 gives 8.
  // The limits in scale_step catch a step wider than the span.
  a.f.step = uint16_t(span >> 3 ? span >> 3 : 8);
  e->scale = uint16_t(e->scale + (r >> 12) % span);
}

void scale_step(EffectInstance* e, const EffectDescription* d, ScaleAnim& a, Rand rnd) {
  if (!a.on) return;
  if (!a.flicker) {
    // Maps the sine from -1..1 to 0..amp, so the wave only adds to the base: a sine of 0 with amp
    // 100 adds 50.
    const float wave = (calc_sin(a.phase) + 1.0f) * 0.5f * a.amp;
    e->scale = uint16_t(u16(d, kScaleBase) + uint32_t(int32_t(wave)));
    // The mask also wraps negative speeds: phase 10 with speed -20 becomes 4086.
    a.phase = uint16_t((a.phase + s16(d, kScaleWave)) & 0xfff);
    return;
  }
  const int32_t v = e->scale;
  // One random bit picks up or down, so a flickering scale moves on each step unless it already
  // rests against the limit on that side.
  if (rnd.step() & 0x100)
    e->scale = uint16_t(std::min<int32_t>(v + a.f.step, a.f.max));
  else
    e->scale = uint16_t(std::max<int32_t>(v - a.f.step, a.f.min));
}

void init_sprite(EffectInstance* e, const EffectDescription* d, Rand rnd) {
  SpriteWork& w = work<SpriteWork>(e);
  w.desc = emu::to_addr(d);
  uint16_t flags = uint16_t(u16(d, kFlags) | kEffectVisible);
  if (flags & kEffectFrameStep) flags |= kEffectHoldFirst;
  e->flags = flags;
  e->blend = u8(d, kBlend);
  e->palette = u8(d, kDrawByte);
  bind_color(e, d, kSpriteColor, w.cycle);
  e->depth_bias = s16(d, kDepth);
  e->draw_kind = u8(d, kDrawKind);
  if (u8(d, kFarCull)) e->flags |= kEffectDistanceCull;
  choose_frame(e, d, rnd);
  alpha_setup(e, d, w.alpha, kAlphaRange, kAlphaWave, rnd);
  scale_setup(e, d, rnd);
  // Base and random part may pass a full turn; 4000 + 200 wraps to 104.
  e->rotation = uint16_t((u16(d, kSpinBase) + (rnd.r8() & bit_mask(u8(d, kSpinBits)))) & 0xfff);
  e->position = e->prev_position = position(d);
}

void sprite_step(EffectInstance* e, Rand rnd) {
  SpriteWork& w = work<SpriteWork>(e);
  const EffectDescription* d = desc_of(w.desc);
  display_test(e, u8(d, kHideBits), u8(d, kLayer));
  step_color(e, w.cycle, false);
  alpha_step(e, d, w.alpha, kAlphaWave, rnd);
  scale_step(e, d, w.scale, rnd);
}

}  // namespace

}  // namespace fx03

using namespace fx03;

void fx03_init_sprite(EffectInstance* e, const EffectDescription* d) {
  init_sprite(e, d, normal_rand());
}
void fx03_init_sprite_placed(EffectInstance* e, const EffectDescription* d) {
  init_sprite(e, d, placed_rand());
}
void fx03_init_sprite_event(EffectInstance* e, const EffectDescription* d) {
  init_sprite(e, d, event_rand());
}

void fx03_sprite_step(EffectInstance* e) { sprite_step(e, normal_rand()); }
void fx03_sprite_step_placed(EffectInstance* e) { sprite_step(e, placed_rand()); }
void fx03_sprite_step_event(EffectInstance* e) { sprite_step(e, event_rand()); }

void fx03_sprite_alpha_setup(EffectInstance* e, const EffectDescription* d) {
  alpha_setup(e, d, work<SpriteWork>(e).alpha, kAlphaRange, kAlphaWave, normal_rand());
}
void fx03_sprite_scale_setup(EffectInstance* e, const EffectDescription* d) {
  scale_setup(e, d, normal_rand());
}
