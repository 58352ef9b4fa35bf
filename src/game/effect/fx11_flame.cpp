// Placed flames (kind 4) with their flickering halo, and the animated sprites (kind 8) that
// halos and pool glows are made of.
#include <algorithm>
#include <new>

#include "base/calc.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/fx11_anim.h"
#include "game/effect/fx11_fields.h"

namespace fx11 {

namespace {

// A placed flame does its work on its first step: it reads its look from its parameters, with
// defaults or random draws in place of zero colours and scales, and makes one halo sprite. The
// halo is an instance of its own, which sprite_step then animates from its SpriteFields without
// looking back at the flame. The colour and alpha work is shared with the quads, and for a sprite
// it runs before the scale work.
constexpr uint32_t kFlameColour = 0x3f5f797f, kHaloColour = 0x0d64717f;
constexpr int16_t kHaloDepth = -32;
constexpr uint8_t kHaloBank = 2;
constexpr uint32_t kHaloList = 5;
constexpr uint16_t kHaloRange = 16, kHaloStep = 2;

void make_halo(const EffectInstance* flame, uint32_t colour, uint16_t base, int16_t depth,
               Rand rnd) {
  EffectInstance* h = create(kSprite, kHaloBank, kPlacedCategory);
  if (!h) return;
  h->flags = kEffectVisible;
  h->draw_kind = 1;
  h->colour = colour;
  h->scale = base;
  h->rotation = uint16_t(rnd.r(0xfff));
  h->depth_bias = depth;
  effect_frame_list(h, kHaloList);
  h->position = flame->position;
  SpriteFields& f = *new (h->parameters) SpriteFields{};
  f.scale.on = 1;
  f.scale.flicker = 1;
  // With flicker set, phase and amp are the lower and upper bounds of the scale, not an angle and
  // a swing: a base of 176 wanders between 176 and 192 in steps of 2. The random start below adds
  // at most 15, so it lies inside these bounds.
  f.scale.phase = base;
  f.scale.amp = uint16_t(base + kHaloRange);
  f.scale.step = kHaloStep;
  h->scale = uint16_t(h->scale + rnd.r(15));
}

}  // namespace

void flame_step(EffectInstance* e) {
  if (e->state[0] != 0) return;
  e->state[0] = 1;
  Rand rnd = placed_rand();
  const uint32_t colour = get_or<uint32_t>(e, 0, kFlameColour);
  const uint32_t halo_colour = get_or<uint32_t>(e, 4, kHaloColour);
  const uint16_t scale = get<uint16_t>(e, 8);
  const uint16_t halo_scale = get<uint16_t>(e, 10);
  const int16_t depth = get<int16_t>(e, 12);
  const int16_t halo_depth = get_or<int16_t>(e, 14, kHaloDepth);
  e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  effect_frame_list(e, 0, rnd.r(7));
  e->rotation = uint16_t(bits(rnd.step(), 12, 1));
  e->colour = colour;
  e->scale = scale ? scale : uint16_t(0x30 + rnd.r(3));
  e->depth_bias = depth;
  const uint16_t base = halo_scale ? halo_scale : uint16_t(176 + rnd.r(63));
  // Rand goes by value but refers to the shared random word, so the draws in make_halo carry on
  // this sequence and advance it for later users.
  make_halo(e, halo_colour, base, halo_depth, rnd);
}

// A running cycle with a bad table is reported and stopped, so the caller's own flag test then
// skips the table read. False comes once per stop; later calls see a stopped cycle and answer
// true.
bool colour_cycle_ok(ColorCycle& cycle) {
  if (!(cycle.flags & kColorCycleRunning)) return true;
  if (color_cycle_table_ok(cycle)) return true;
  DbgReportOnce("fx11", __LINE__);
  cycle.flags &= uint8_t(~kColorCycleRunning);
  return false;
}

void colour_and_alpha_step(EffectInstance* e, ColorCycle& cycle, AlphaAnim& a) {
  colour_cycle_ok(cycle);
  if (cycle.flags & kColorCycleRunning)
    e->colour = (e->colour & 0xff000000u) | (ascr_color_cycle_step(&cycle) & 0x00ffffffu);
  if (!a.on) return;
  if (a.flicker) {
    const int32_t v = alpha(e);
    if (placed_rand().r(1))
      set_alpha(e, uint32_t(std::min<int32_t>(v + a.step, a.max)));
    else
      set_alpha(e, uint32_t(std::max<int32_t>(v - a.step, a.min)));
    return;
  }
  // Without flicker, step is the whole swing: alpha moves between base and base + step as the
  // phase goes round its 4096 units.
  set_alpha(e, uint32_t(int32_t((calc_sin(a.phase) + 1.0f) * 0.5f * float(a.step)) + a.base));
  a.phase = uint16_t((a.phase + a.speed) & 0xfff);
}

void sprite_step(EffectInstance* e) {
  SpriteFields& f = fields<SpriteFields>(e);
  colour_and_alpha_step(e, f.cycle, f.alpha);
  ScaleAnim& s = f.scale;
  if (!s.on) return;
  if (s.flicker) {
    const int32_t v = e->scale;
    if (placed_rand().r(1))
      e->scale = uint16_t(std::min<int32_t>(v + s.step, s.amp));
    else
      e->scale = uint16_t(std::max<int32_t>(v - s.step, s.phase));
    return;
  }
  e->scale = uint16_t(int32_t((calc_sin(s.phase) + 1.0f) * 0.5f * float(s.amp)) + s.base);
  s.phase = uint16_t((s.phase + s.speed) & 0xfff);
}

}  // namespace fx11
