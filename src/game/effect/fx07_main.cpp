// Effect family 7's per-frame step: the weapon trails of kinds 0 and 1 here, the other kinds in
// their own files.
#include "game/effect/effect_families.h"
#include "game/effect/fx07_common.h"
#include "game/effect/trail_buffer.h"

namespace {

using fx07::kill;
using fx07::Params;

constexpr uint8_t kHitStop = 0x02;

void part_trail(EffectInstance* e, uint8_t kind) {
  Fx07PartView part;
  Fx07CarrierView carrier;
  if (!fx07::part_and_carrier(e, &part, &carrier)) {
    kill(e);
    return;
  }
  Params& p = fx07::params(e);
  if (p.colour_mode) fx07::colour_handler(e);
  // Joints come from weapon kinds and scripts unchecked: one the model lacks ends the trail.
  if (!fx07::base_and_tip(e, part, carrier)) {
    kill(e);
    return;
  }
  uint32_t push = (*part.effect_flags & kHitStop) ? 0 : 1;
  if (carrier.frame_flags & fx07::kEventReset) push |= kTrailRefill;
  const bool mask = (*part.trail_mask >> (p.member & 7)) & 1;
  const bool enabled = kind == 0 ? (*part.trail_state == 1 && mask) : mask;
  uint8_t alpha = uint8_t(e->colour >> 24);
  auto set_alpha = [&](uint32_t a) {
    alpha = uint8_t(a);
    e->colour = (e->colour & 0xffffff) | uint32_t(alpha) << 24;
  };
  auto hide = [&]() {
    e->flags &= uint16_t(~kEffectVisible);
    set_alpha(0);
    e->state[0] = 3;
    push = 0;
  };
  switch (e->state[0]) {
    case 0:
      if (!trail_create(e, kTrailRibbonKind | uint32_t(p.len) << 8 | uint32_t(p.param) << 16)) {
        kill(e);
        return;
      }
      if (enabled) {
        e->flags |= kEffectVisible;
        set_alpha(p.fade_in);
        e->state[0] = 1;
      } else {
        hide();
      }
      break;
    case 1:
      if (enabled) {
        if (alpha + p.fade_in >= p.alpha_max) {
          set_alpha(p.alpha_max);
          e->state[0] = 2;
        } else {
          set_alpha(alpha + p.fade_in);
        }
      } else if (alpha > p.fade_out) {
        set_alpha(alpha - p.fade_out);
      } else {
        hide();
      }
      break;
    case 2:
      if (!enabled) {
        set_alpha(alpha > p.fade_out ? alpha - p.fade_out : 0);
        e->state[0] = 1;
      }
      break;
    case 3:
      if (enabled) {
        e->flags |= kEffectVisible;
        set_alpha(p.fade_in);
        e->state[0] = 1;
        push |= kTrailRefill;
      } else {
        push = 0;
      }
      break;
    default:
      break;
  }
  if (kind == 1) {
    if (e->state[0] >= 1 && e->state[0] <= 3 && *part.trail_state != 2) e->state[0] = 4;
    if (e->state[0] == 4) {
      if (alpha <= p.fade_out) {
        kill(e);
        return;
      }
      set_alpha(alpha - p.fade_out);
    }
  }
  if (p.alpha_shift >= 0 && e->buffer) {
    emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = uint8_t(alpha >> (p.alpha_shift & 7));
  }
  if (push) trail_push(e, push);
}

}  // namespace

void fx07_main(EffectInstance* e) {
  using namespace fx07;
  switch (kind_of(e)) {
    case 0:
    case 1:
      part_trail(e, kind_of(e));
      break;
    case 2:
      muzzle_burst(e);
      break;
    case 3:
    case 9:
      hand_glow(e);
      break;
    case 4:
      gun_flash(e);
      break;
    case 5:
      spent_case(e);
      break;
    case 6:
      flash_line(e);
      break;
    case 7:
      follow_trail(e);
      break;
    case 8:
      laser(e);
      break;
    case 10:
    case 11:
      timed_trail(e);
      break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
      emitter(e);
      break;
    case 18:
      sprite_ahead(e);
      break;
    case 19:
      glow_cycle(e);
      break;
    case 20:
      streak(e);
      break;
    case 21:
      ring(e);
      break;
    default:
      break;
  }
}
