// The screen flash that marks two moments of E301C: a grey fill over the whole screen that
// fades in on a sine curve, holds and fades out again.
#include "base/calc.h"
#include "game/area/ascr_301_fx.h"
#include "game/area/ascr_301_fx_parts.h"
#include "game/effect/effect_draw_records.h"

using namespace ascr301;

namespace {

// Parameter block: halfword 2 the repeat count, 4 the counter, 8 the fade-in, 10 the hold and
// 12 the fade-out length; byte 14 the peak alpha.
constexpr uint32_t kRepeat = 2, kCounter = 4, kIn = 8, kHold = 10, kOut = 12, kPeak = 14;
constexpr uint32_t kGrey = 0x7f7f7f;
constexpr uint8_t kBlendEntry = 4;
constexpr uint8_t kPeakAlpha = 111;
constexpr uint16_t kRepeats = 2, kHoldFrames = 8;
constexpr uint32_t kDepth = 0xffffff, kBucket = 1022;

enum : uint8_t { kNew, kFadeIn, kHolding, kFadeOut };

void flash_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a > 255 ? 255 : a) << 24;
}

// (1 - sine[(counter * 1024 / length + 1024) & 4095]) * peak, truncated: 0 at counter 0, the
// peak at the length.
uint32_t curve(uint16_t counter, uint16_t length, uint8_t peak) {
  const int32_t angle = (int32_t(counter) * 1024 / length + 1024) & 4095;
  return uint32_t((1.0f - calc_sin(angle)) * float(peak));
}

}  // namespace

void ascr_301_flash_setup(EffectInstance* e, int32_t long_fall) {
  e->colour = kGrey;
  e->blend = kBlendEntry;
  e->parameters[kPeak] = kPeakAlpha;
  put16(e, kRepeat, kRepeats);
  put16(e, kHold, kHoldFrames);
  put16(e, kIn, long_fall == 1 ? 12 : 124);
  put16(e, kOut, long_fall == 1 ? 240 : 32);
}

void ascr301::flash_update(EffectInstance* e) {
  const uint8_t peak = e->parameters[kPeak];
  const uint16_t in = get16(e, kIn), out = get16(e, kOut);
  uint16_t counter = get16(e, kCounter);
  switch (e->state[0]) {
    case kNew:
      e->flags = kEffectVisible;
      e->draw = effect_routine_id(ascr_301_flash_draw);
      counter = 0;
      e->state[0] = kFadeIn;
      break;
    case kFadeIn:
      if (++counter < in) {
        flash_alpha(e, curve(counter, in, peak));
        break;
      }
      flash_alpha(e, peak);
      counter = get16(e, kHold);
      e->state[0] = kHolding;
      break;
    case kHolding:
      if (counter == 0 || --counter == 0) {
        counter = out;
        e->state[0] = kFadeOut;
      }
      break;
    default:
      if (counter == 0 || --counter == 0) {
        flash_alpha(e, 0);
        end(e);
        break;
      }
      flash_alpha(e, curve(counter, out, peak));
      break;
  }
  put16(e, kCounter, counter);
}

void ascr_301_flash_draw(EffectInstance* e) {
  effect_draw::Blend blend;
  if (!effect_draw::blend_of(e->blend, blend)) return;
  const uint16_t repeat = get16(e, kRepeat);
  for (uint16_t n = 0; n < repeat; ++n)
    if (!effect_draw::screen_fill(blend, e->colour, kDepth, kBucket)) return;
}
