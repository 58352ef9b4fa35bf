// The ground rings: kind 0's nine phases (the ring fades in, the disc under it darkens, the ring
// widens or narrows, the disc lightens, the ring fades out) and kind 20's three (in, hold, out).
#include "game/effect2/fx31_ring.h"
#include "base/calc.h"
#include "class/c_vram.h"
#include "game/effect/ascr_shared.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_internal.h"
#include "game/object/game_object.h"

namespace {

using namespace fx31::ring;
using fx2::kState;

constexpr int32_t kRingFull = 127, kDiscFull = 255;
constexpr int16_t kTurnStep = 64;

struct RectSpec {
  int32_t u, v, w, h, du, dv;
};
constexpr RectSpec kRectSpecs[kRects] = {
    {0, 448, 64, 64, 128, 0},
    {0, 256, 256, 40, 256, 0},
    {0, 296, 256, 40, -384, 0},
};

int16_t counter(const EffectInstance* e) { return fx2::param_s16(e, kCounter); }
void set_counter(EffectInstance* e, int32_t v) { fx2::set_param_s16(e, kCounter, int16_t(v)); }

// A fade up of the byte at `alpha` over the frames at `frames`; at its end the byte is full, the
// counter takes the wait at `wait` and the state moves on.
void fade_up(EffectInstance* e, uint32_t frames, uint32_t alpha, int32_t full, uint32_t wait) {
  const int16_t c = int16_t(counter(e) + 1);
  const int16_t n = fx2::param_s16(e, frames);
  set_counter(e, c);
  if (c < n) {
    e->parameters[alpha] = uint8_t(full * c / n);
    return;
  }
  e->parameters[alpha] = uint8_t(full);
  set_counter(e, fx2::param_s16(e, wait));
  ++e->state[kState];
}

// A wait: the next state in the frame its counter steps from 1 to 0, so a wait of 0 runs
// through the 16-bit wrap.
void wait(EffectInstance* e) {
  const int16_t c = int16_t(counter(e) - 1);
  set_counter(e, c);
  if (c == 0) ++e->state[kState];
}

void radius_change(EffectInstance* e) {
  const int16_t c = int16_t(counter(e) + 1);
  const int16_t n = fx2::param_s16(e, kFrames5);
  const float from = fx2::param_s16(e, kStartRadius), to = fx2::param_s16(e, kEndRadius);
  set_counter(e, c);
  if (c < n) {
    fx2::set_param_float(e, kRadius, from + (to - from) * calc_sin(c * kAngleQuarter / n));
    return;
  }
  fx2::set_param_float(e, kRadius, to);
  set_counter(e, fx2::param_s16(e, kWait5));
  ++e->state[kState];
}

void disc_fade_out(EffectInstance* e) {
  const int16_t c = int16_t(counter(e) + 1);
  const int16_t n = fx2::param_s16(e, kFrames7);
  set_counter(e, c);
  if (c < n) {
    e->parameters[kDiscAlpha] = uint8_t((kDiscFull * c / n) ^ 0xff);
    return;
  }
  e->parameters[kDiscAlpha] = 0;
  set_counter(e, fx2::param_s16(e, kWait7));
  ++e->state[kState];
}

void ring_fade_out(EffectInstance* e, uint32_t frames) {
  const int16_t c = int16_t(counter(e) + 1);
  const int16_t n = fx2::param_s16(e, frames);
  set_counter(e, c);
  if (c >= n) return fx2::kill(e);
  e->parameters[kRingAlpha] = uint8_t(kRingFull - kRingFull * c / n);
}

// Follows the owner's ground position while it stays in play; stays where it was once it goes.
void follow_owner(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (o == nullptr) return;
  if (fx2::leaving(o)) {
    e->owner = nullptr;
    return;
  }
  e->position.x = o->position.x;
  e->position.z = o->position.z;
}

// False when the block could not be had: the ring ends before it ever draws.
bool set_up(EffectInstance* e, bool long_form) {
  auto* rects = static_cast<UvRect*>(fx31::own_block(e, kBlockBytes));
  if (rects == nullptr) return false;
  for (uint32_t i = 0; i < kRects; ++i) {
    const RectSpec& s = kRectSpecs[i];
    ascr_uv_rect_init(&rects[i], e->texture.get(), s.u, s.v, s.w, s.h, s.du, s.dv);
  }
  e->flags |= kEffectVisible;
  e->rotation = 0;
  set_counter(e, 0);
  e->parameters[kRingAlpha] = e->parameters[kDiscAlpha] = 0;
  if (long_form) fx2::set_param_float(e, kRadius, float(fx2::param_s16(e, kStartRadius)));
  e->draw = effect_routine_id(fx31_kind_dispatch);
  e->state[kState] = 1;
  return true;
}

// Every frame after the phase step, the ending one too.
void tail(EffectInstance* e) {
  e->angle_y = fx31::facing_yaw(e);
  fx31::link_rects(emu::to_ptr<UvRect>(e->buffer), kRects);
  e->rotation = uint16_t((e->rotation + kTurnStep) & kAngleMask);
}

enum LongState : uint8_t {
  kRingIn = 1,
  kWaitA,
  kDiscIn,
  kWaitB,
  kWiden,
  kWaitC,
  kDiscOut,
  kWaitD,
  kRingOut
};
enum ShortState : uint8_t { kShortIn = 1, kShortHold, kShortOut };

}  // namespace

void fx31_ground_ring_step(EffectInstance* e) {
  follow_owner(e);
  if (e->state[kState] == 0 && !set_up(e, true)) return fx2::kill(e);
  switch (e->state[kState]) {
    case kRingIn:
      fade_up(e, kFrames1, kRingAlpha, kRingFull, kWait1);
      break;
    case kDiscIn:
      fade_up(e, kFrames3, kDiscAlpha, kDiscFull, kWait3);
      break;
    case kWiden:
      radius_change(e);
      break;
    case kDiscOut:
      disc_fade_out(e);
      break;
    case kRingOut:
      ring_fade_out(e, kFrames9);
      break;
    case kWaitA:
    case kWaitB:
    case kWaitC:
    case kWaitD:
      wait(e);
      break;
    default:
      break;
  }
  tail(e);
}

void fx31_ground_ring_short_step(EffectInstance* e) {
  follow_owner(e);
  if (e->state[kState] == 0 && !set_up(e, false)) return fx2::kill(e);
  switch (e->state[kState]) {
    case kShortIn:
      fade_up(e, kFrames1, kRingAlpha, kRingFull, kWait7);
      break;
    case kShortHold:
      wait(e);
      break;
    case kShortOut:
      ring_fade_out(e, kFrames9);
      break;
    default:
      break;
  }
  tail(e);
}
