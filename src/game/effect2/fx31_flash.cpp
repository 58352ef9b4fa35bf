// The flashes: a disc of light that faces the camera. The bright kind-2 flash greys to white
// in its last held frames, throws a larger twin and a burst and rises as it shrinks; the bright
// kind-11 flash grows, glares every frame, throws its twin and burst at once, goes black and
// ends in a screen ripple.
#include <algorithm>

#include "base/calc.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_child.h"
#include "game/effect2/fx31_flash.h"
#include "game/effect2/fx31_internal.h"
#include "game/object/game_object.h"

namespace {

using fx2::kState, fx2::kStep, fx2::kWork;
using fx31::Rand;

// Both flash kinds read their parameters at these offsets. The radius and the rise are floats, the
// options and the twin flag single bytes, and the rest 16-bit values.
constexpr uint32_t kFirstFrames = 0, kHold = 2, kFadeOut = 4, kCounter = 6, kRadius = 16,
                   kRise = 20, kOptions = 24, kTwinFlag = 25, kFullAlpha = 26, kDarkFrames = 28,
                   kBurstDistance = 30;
constexpr uint8_t kBright = 0x01, kNoGlare = 0x02, kFewer = 0x04;
constexpr uint8_t kFlashBank = 0, kBurstBank = 2;
constexpr uint32_t kPlainColour = 0x00a88858;
constexpr uint32_t kWhite = 0xffffff;
constexpr int16_t kPlainBias = -16;
constexpr int32_t kRampFrames = 12;
constexpr float kTwinScale = 1.09f;
constexpr int16_t kTwinFadeIn = 7, kTwinHold = 6;
// The kind-15 buffer's shape: 4 rings of 32 points from latitude 384.
constexpr uint8_t kDiscRings = 2, kDiscPoints = 5, kDiscLatitude = 3;
// The work byte marks a kind-11 twin, which its parent made.
constexpr uint8_t kIsTwin = 1;

// FlashState drives kind 11 and PlainFlashState kind 2. Both start from kSetUp, which is why kIn
// begins at 1.
enum FlashState : uint8_t { kSetUp, kGrowing, kHolding, kDark, kFading };
enum PlainFlashState : uint8_t { kIn = 1, kHeld, kOut };

int16_t p16(const EffectInstance* e, uint32_t at) { return fx2::param_s16(e, at); }
void set16(EffectInstance* e, uint32_t at, int32_t v) { fx2::set_param_s16(e, at, int16_t(v)); }
float radius(const EffectInstance* e) { return fx2::param_float(e, kRadius); }
bool bright(const EffectInstance* e) { return (e->parameters[kOptions] & kBright) != 0; }
DomeBuffer* disc(EffectInstance* e) { return emu::to_ptr<DomeBuffer>(e->buffer); }
void set_sizes(EffectInstance* e, float s) {
  if (DomeBuffer* b = disc(e)) b->height = b->base_radius = s;
}
// The multiplication copies v into all three colour bytes, 21 becoming 0x151515. v has to stay
// within 0 to 255, or it carries into the next byte.
void set_grey(EffectInstance* e, int32_t v) { fx2::set_rgb(e, uint32_t(v) * 0x010101u); }

// False without the buffer: the flash ends.
bool own_disc(EffectInstance* e) {
  if (!effect_draw_buffer_create(e, 15)) return false;
  DomeBuffer* b = disc(e);
  // Ring and point counts are stored as powers of two: 2 stands for 4 rings and 5 for 32 points.
  b->ring_exponent = kDiscRings;
  b->segment_exponent = kDiscPoints;
  b->start_latitude = kDiscLatitude;
  e->flags |= kEffectVisible;
  return true;
}

void look(EffectInstance* e, bool is_bright, uint32_t bright_colour) {
  if (is_bright) {
    e->colour = bright_colour;
    e->depth_bias = 0;
    e->blend = 1;
    set16(e, kFullAlpha, 255);
  } else {
    e->colour = kPlainColour | 127u << 24;
    e->depth_bias = kPlainBias;
    e->blend = 0;
    set16(e, kFullAlpha, 127);
  }
  // The starting position is kept here because the kind-2 fade-out measures its rise from it.
  e->prev_position = e->position;
}

// The twin: a flash of the same kind behind this one, larger by 9%.
EffectInstance* twin(EffectInstance* e) {
  // The options byte is not passed on: a kind-11 twin that was bright would make a twin of its own
  // during its set-up, and so on down the line.
  EffectInstance* t = fx31::child(e, kFlashBank, fx2::kind_of(e));
  if (t == nullptr) return nullptr;
  t->owner = e->owner;
  fx2::set_param_float(t, kRadius, radius(e) * kTwinScale);
  fx2::set_param_float(t, kRise, fx2::param_float(e, kRise));
  set16(t, kFadeOut, p16(e, kFadeOut));
  return t;
}

// Every frame last: the disc turns to the eye.
void face(EffectInstance* e) {
  if (DomeBuffer* b = disc(e)) b->axis = fx31::toward_eye(e->position);
}

void flash_set_up(EffectInstance* e) {
  // A bright flash starts black with alpha 0, and the fade-in that follows in the same step raises
  // the alpha.
  look(e, bright(e), 0);
  set_sizes(e, radius(e));
  set16(e, kCounter, 0);
  e->state[kState] = kIn;
}

void flash_burst_set_up(EffectInstance* e) {
  const bool is_bright = bright(e);
  look(e, is_bright, kWhite | 255u << 24);
  if (is_bright) {
    if (EffectInstance* t = twin(e)) {
      set16(t, kFirstFrames, p16(e, kFirstFrames));
      // A hold of 12 or less would leave the twin a count of 0 or below to run through the
      // 16-bit wrap; it holds one frame instead.
      set16(t, kHold, std::max(p16(e, kHold) - kRampFrames, 1));
      // This replaces the fade-out copied by twin(). With a parent hold of 40 the twin holds for
      // 28 frames and fades for 12, 40 in all.
      set16(t, kFadeOut, kRampFrames);
      t->parameters[kTwinFlag] = e->parameters[kTwinFlag];
      t->state[kWork] = kIsTwin;
    }
    if (e->parameters[kTwinFlag] == 0) fx31_burst(e, 0);
  }
  // A twin skips the growth: it starts at full size with its hold already loaded in the counter.
  if (e->state[kWork] == kIsTwin) {
    set_sizes(e, radius(e));
    set16(e, kCounter, p16(e, kHold));
    e->state[kState] = kHolding;
  } else {
    set16(e, kCounter, 0);
    e->state[kState] = kGrowing;
  }
}

// One fade-out frame: the count, or 0 in the frame that reaches the fade-out's length and ends
// the flash.
int16_t fade_frame(EffectInstance* e) {
  // The count starts from 0 because the state before the fade is left when its countdown reaches
  // 0. A fade-out length of 1 or less ends the flash in the first fading frame.
  const int16_t c = fx31::step_counter(e, kCounter, 1);
  if (c < p16(e, kFadeOut)) return c;
  fx2::kill(e);
  return 0;
}

// A 12-bit angle as a fraction of a quarter turn.
int32_t quarter(int32_t c, int32_t n) { return n != 0 ? c * kAngleQuarter / n : 0; }

}  // namespace

// Set-up runs on into the switch, so the first frame already counts as a fade-in frame. The disc
// is turned last, after the state has moved or resized it.
void fx31_flash_step(EffectInstance* e) {
  fx31::follow_ground(e);
  if (e->state[kState] == kSetUp) {
    if (!own_disc(e)) return fx2::kill(e);
    flash_set_up(e);
  }
  // Read after the set-up, since look() is what writes the full alpha.
  const int32_t full = p16(e, kFullAlpha);
  switch (e->state[kState]) {
    case kIn: {
      const int16_t c = fx31::step_counter(e, kCounter, 1);
      const int16_t n = p16(e, kFirstFrames);
      // The comparison also guards the division: a length of 0 or 1 goes straight to full alpha.
      // With full 255 and n 10, count 3 gives 76.
      if (c < n) {
        fx2::set_alpha(e, full * c / n);
      } else {
        fx2::set_alpha(e, full);
        // The same counter now runs down the hold, which ends on exactly 0 and so has to start at
        // 1 or more.
        set16(e, kCounter, p16(e, kHold));
        e->state[kState] = kHeld;
      }
      break;
    }
    case kHeld: {
      const int16_t c = fx31::step_counter(e, kCounter, -1);
      if (c == 0) {
        if (bright(e)) set_grey(e, 255);
        e->state[kState] = kOut;
      } else if (bright(e)) {
        // The first held frame already sees the hold minus 1, so the twin and the burst need a
        // hold of at least 13. The step byte keeps them to a single time.
        if (c == kRampFrames && e->state[kStep] == 0) {
          e->state[kStep] = 1;
          if (EffectInstance* t = twin(e)) {
            set16(t, kFirstFrames, kTwinFadeIn);
            set16(t, kHold, kTwinHold);
          }
          fx31_burst(e, 0);
        } else if (c < kRampFrames) {
          // Grey climbs from black: count 11 gives 21 and count 1 gives 233, and the frame that
          // reaches 0 sets 255.
          set_grey(e, (kRampFrames - c) * 255 / kRampFrames);
        }
      }
      break;
    }
    case kOut: {
      const int16_t c = fade_frame(e);
      if (c == 0) break;
      const int16_t n = p16(e, kFadeOut);
      // The curve starts slowly and ends fast. Halfway through, the angle is 512 and k about 0.29,
      // so the disc has risen 29% of the way and still has 71% of its radius.
      const float k = 1.0f - calc_cos(quarter(c, n));
      e->position.y = e->prev_position.y + fx2::param_float(e, kRise) * k;
      set_sizes(e, (1.0f - k) * radius(e));
      break;
    }
    default:
      break;
  }
  face(e);
}

void fx31_flash_burst_step(EffectInstance* e) {
  fx31::follow_ground(e);
  if (e->state[kState] == kSetUp) {
    if (!own_disc(e)) return fx2::kill(e);
    flash_burst_set_up(e);
  }
  // A nonzero twin flag silences the per-frame glare here, as it does the full burst at set-up.
  const bool glares = bright(e) && e->parameters[kTwinFlag] == 0;
  switch (e->state[kState]) {
    case kGrowing: {
      if (glares) fx31_burst(e, 1);
      const int16_t c = fx31::step_counter(e, kCounter, 1);
      const int16_t n = p16(e, kFirstFrames);
      if (c < n) {
        // Growth follows a sine, fast at first: halfway through the frames the disc already has
        // 71% of its radius.
        set_sizes(e, radius(e) * calc_sin(quarter(c, n)));
      } else {
        set_sizes(e, radius(e));
        set16(e, kCounter, p16(e, kHold));
        e->state[kState] = kHolding;
      }
      break;
    }
    case kHolding: {
      if (glares) fx31_burst(e, 1);
      const int16_t c = fx31::step_counter(e, kCounter, -1);
      if (c == 0) {
        const int16_t dark = p16(e, kDarkFrames);
        if (bright(e)) set_grey(e, 0);
        // Only a bright flash with dark frames passes through kDark, and so only that one makes a
        // ripple. The other path enters the fade with the counter at 0, as fade_frame needs.
        if (bright(e) && dark != 0) {
          set16(e, kCounter, dark);
          e->state[kState] = kDark;
        } else {
          e->state[kState] = kFading;
        }
      } else if (bright(e) && c < kRampFrames) {
        // The reverse of the kind-2 ramp: white drops to 233 at count 11 and to 21 at count 1,
        // then to black at 0.
        set_grey(e, c * 255 / kRampFrames);
      }
      break;
    }
    case kDark: {
      const int16_t c = fx31::step_counter(e, kCounter, -1);
      if (c == 0) {
        fx31_spawn_ripple(e);
        e->state[kState] = kFading;
      }
      break;
    }
    case kFading: {
      const int16_t c = fade_frame(e);
      if (c == 0) break;
      const int16_t n = p16(e, kFadeOut);
      // fade_frame returns a nonzero count below n, so n is at least 2 here and the division
      // holds. With full 255 and n 10, count 3 leaves 178.
      fx2::set_alpha(e, (n - c) * p16(e, kFullAlpha) / n);
      break;
    }
    default:
      break;
  }
  face(e);
}

void fx31_burst(EffectInstance* e, int32_t once) {
  const uint8_t options = e->parameters[kOptions];
  const bool fewer = (options & kFewer) != 0;
  const float r = radius(e);
  const Vec4 facing = fx31::toward_eye(e->position);
  // The burst stands beyond the disc's radius on the line to the camera, so the distance parameter
  // is measured from the disc's edge.
  const Vec4 at = fx31::along(e->position, facing, float(p16(e, kBurstDistance)) + r);
  if (!(options & kNoGlare)) {
    const int32_t n = once ? 1 : fewer ? 3 : 4;
    for (int32_t i = 0; i < n; ++i) {
      fx31::ParticleLook l;
      l.list = 2;
      l.colour = 0x707f7f7f;
      l.size = uint16_t(128 + Rand::bits(63));
      l.rotation = uint16_t(Rand::bits(kAngleMask));
      l.depth_bias = -30;
      l.motion = fx31::kMotionDecay;
      l.flicker = 8;
      l.size_change = 112;
      if (EffectInstance* g = fx31::scene_particle(e, kBurstBank, l)) g->position = at;
    }
  }
  // What follows belongs to the full burst; the per-frame call from the growing and holding states
  // stops after its one glare.
  if (once) return;
  Vec4 impact = at;
  fx08_spawn_impact(&impact, e->category, 257, 16);
  const int32_t rings = fewer ? 3 : 8;
  for (int32_t i = 0; i < rings; ++i) {
    fx31::ParticleLook l;
    l.list = 17;
    l.colour = 0x70a08878;
    l.rotation = uint16_t(Rand::bits(kAngleMask));
    l.draw_kind = 12;
    l.motion = fx31::kMotionBuffer;
    l.flicker = 8;
    EffectInstance* c = fx31::scene_particle(e, kBurstBank, l);
    if (c == nullptr) continue;
    c->parameters[fx31::kParticleSub] = 5;
    Vec4 d;
    // The offset runs from -511 to 512, which spreads the rings up to 45 degrees to either side of
    // the camera direction.
    ascr_vec_rot_y(d, facing, int16_t(512 - int32_t(Rand::bits(1023))));
    const uint32_t angles = calc_vec_to_angles(d);
    // The low half of the packed word is the x angle and the high half the y angle. The x angle
    // gets 769 to 1280 added, a quarter turn give or take 256.
    c->angle_x = int16_t(int32_t(angles & 0xffff) - int32_t(Rand::bits(511)) + 1280);
    c->angle_y = int16_t(angles >> 16);
    c->angle_z = 0;
    const float k = Rand::r();
    c->velocity = Vec4{r - 50.0f, 50.0f, 0.0f, 0.0f};
    // One draw k feeds all four components, so they vary together from ring to ring.
    c->acceleration = Vec4{30 + 6 * k, 20 + 4 * k, 1.5f + 0.3f * k, 1 + 0.2f * k};
  }
  const int32_t shift = fewer ? 4 : 7;
  // The count is a power of two, 16 or 128, so the shift below splits the turn evenly: neighbours
  // are 256 or 32 units apart.
  const int32_t debris = 1 << shift;
  for (int32_t j = 0; j < debris; ++j) {
    fx31::ParticleLook l;
    l.flags = kEffectVisible | kEffectMove | kEffectFirstMove;
    l.list = 6;
    l.colour = 0x001f1f1f;
    l.size = uint16_t(24 + Rand::bits(15));
    l.rotation = uint16_t(Rand::bits(kAngleMask));
    l.depth_bias = -40;
    l.full_alpha = 64;
    l.fade_in = int16_t(4 + Rand::bits(1));
    l.hold = int16_t(24 + Rand::bits(3));
    l.fade_out = int16_t(8 + Rand::bits(3));
    l.size_change = int16_t(16 + Rand::bits(7));
    EffectInstance* c = fx31::scene_particle(e, kBurstBank, l);
    if (c == nullptr) continue;
    c->prev_position = c->position;
    const int32_t a = (j * kAngleUnits) >> shift;
    const Vec4 v = fx2::scaled(Vec4{calc_sin(a), 0.2f, calc_cos(a), 0}, 15 + 20 * Rand::r());
    c->velocity = v;
    const float life = float(l.fade_in + l.hold + l.fade_out);
    // Dividing by the life spreads the slowdown over it. With a draw of 0.5 and a life of 40, each
    // unit of speed gets -0.12 / 40 = -0.003.
    c->acceleration = fx2::scaled(v, (-0.08f - 0.08f * Rand::r()) / life);
  }
}

void fx31_spawn_ripple(EffectInstance* e) {
  namespace ripple = fx31::ripple;
  // One length serves as both the distance toward the camera and the ripple's radius: a flash of
  // radius 100 puts a ripple of radius 250 and height 20 at 250 units from it.
  const float r = radius(e) * 2.5f;
  EffectInstance* w = fx31::child(e, kFlashBank, fx31::kRipple);
  if (w == nullptr) return;
  w->position = fx31::along(e->position, fx31::toward_eye(e->position), r);
  w->parameters[ripple::kMode] = ripple::kGrowing;
  fx2::set_param_s16(w, ripple::kFrames, 48);
  fx2::set_param_float(w, ripple::kRadius, r);
  fx2::set_param_float(w, ripple::kHeight, radius(e) * 0.2f);
  w->parameters[ripple::kGenerations] = 1;
  w->parameters[ripple::kNextAt] = 8;
}
