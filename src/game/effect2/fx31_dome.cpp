// The light domes: kind 1 grows row by row from the ground, throwing sparks off its full rows
// and embers that circle it, holds and fades; kind 21 stands full from its first frame over a
// short ground ring, with its glows, and fades in, holds and fades out.
#include "game/effect2/fx31_dome.h"

#include "base/calc.h"
#include "class/c_vram.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/uv_rect.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_child.h"
#include "game/effect2/fx31_internal.h"
#include "game/effect2/fx31_ring.h"
#include "game/object/game_object.h"

namespace {

using namespace fx31::dome;
using fx2::kState;
using fx31::Rand;

constexpr uint32_t kRects = 2, kBlockBytes = 80;
struct RectSpec {
  int32_t u, v, w, h, du, dv;
};
constexpr RectSpec kRectSpecs[kRects] = {{0, 0, 256, 128, 384, -512},
                                         {0, 128, 256, 128, -512, -384}};

constexpr uint8_t kRingBank = 48, kSparkBank = 5, kEmberBank = 2;
constexpr uint8_t kGlowBank = 2, kPlainGlowBank = 38;
constexpr uint8_t kFewerEmbers = 0x04, kGlowBank2 = 0x08, kFlatGlow = 0x10, kGlow = 0x20,
                  kFrontGlow = 0x40, kDarkGlow = 0x80;
constexpr uint32_t kGlowColour = 0x00847460, kDarkColour = 0x00423a30, kEmberColour = 0x002f2f2f;
constexpr float kDarkCloser = 200.0f, kFlatLift = 2.0f, kFlatSize = 2.2f * 11.313817f;
constexpr float kSparkOut = 20.0f, kEmberOut = 10.0f;
// Kind 9's slots.
constexpr uint32_t kSparkLife = 10, kSparkVariant = 14, kSparkSizeBase = 24, kSparkSizeMask = 26;

enum State : uint8_t { kSetUp, kFirst, kHolding, kFading };

void set_counter(EffectInstance* e, int32_t v) { fx2::set_param_s16(e, kCounter, int16_t(v)); }
int16_t phase(const EffectInstance* e, uint32_t at) { return fx2::param_s16(e, at); }

bool own_rects(EffectInstance* e) {
  auto* rects = static_cast<UvRect*>(fx31::own_block(e, kBlockBytes));
  if (rects == nullptr) return false;
  for (uint32_t i = 0; i < kRects; ++i) {
    const RectSpec& s = kRectSpecs[i];
    ascr_uv_rect_init(&rects[i], e->texture.get(), s.u, s.v, s.w, s.h, s.du, s.dv);
  }
  return true;
}

void start(EffectInstance* e, int32_t alpha, int16_t fill) {
  e->flags |= kEffectVisible;
  e->draw = effect_routine_id(fx31_kind_dispatch);
  fx2::set_alpha(e, alpha);
  e->angle_x = fill;
  fx31_dome_rows(e);
  set_counter(e, 0);
  e->state[kState] = kFirst;
}

// The hold: the next state in the frame the counter steps from 1 to 0, so a hold of 0 runs
// through the 16-bit wrap.
void hold(EffectInstance* e) {
  if (fx31::step_counter(e, kCounter, -1) == 0) e->state[kState] = kFading;
  fx31_dome_embers(e);
}

void fade_out(EffectInstance* e) {
  const int16_t c = fx31::step_counter(e, kCounter, 1);
  const int16_t n = phase(e, kFadeOut);
  if (c >= n) {
    fx2::set_alpha(e, 0);
    return fx2::kill(e);
  }
  fx2::set_alpha(e, kFullAlpha - kFullAlpha * c / n);
}

// The end of the first phase: full, and the hold's count.
void to_hold(EffectInstance* e) {
  set_counter(e, phase(e, kHold));
  e->state[kState] = kHolding;
}

void tail(EffectInstance* e) {
  e->angle_y = fx31::facing_yaw(e);
  fx31::link_rects(emu::to_ptr<UvRect>(e->buffer), kRects);
}

// ---- Kind 21's children ----

fx31::ParticleLook glow_look(const EffectInstance* e, uint32_t colour) {
  fx31::ParticleLook l;
  l.colour = colour;
  l.list = 2;
  l.size = 0x800;
  l.draw_kind = 1;
  l.full_alpha = 63;
  l.flicker = 7;
  l.fade_in = phase(e, kFirstFrames);
  l.hold = phase(e, kHold);
  l.fade_out = phase(e, kFadeOut);
  return l;
}

// On the line from the camera's eye to the dome, at the distance from the eye.
Vec4 on_camera_line(const EffectInstance* e, float distance) {
  const Vec4 eye = fx31::eye();
  const Vec4 from_eye = fx31::toward_eye(e->position);
  return fx31::along(eye, Vec4{-from_eye.x, -from_eye.y, -from_eye.z, 0}, distance);
}

void glows(EffectInstance* e) {
  const uint8_t options = e->parameters[kOptions];
  const float distance = float(phase(e, kGlowDistance));
  if (options & (kGlow | kFrontGlow | kDarkGlow)) {
    const bool bank2 = (options & kGlowBank2) != 0;
    fx31::ParticleLook l = glow_look(e, kGlowColour);
    l.style = 0;
    if (bank2) {
      l.list = 10;
      l.size = 0x1000;
    }
    if (EffectInstance* g = fx31::scene_particle(e, bank2 ? kGlowBank : kPlainGlowBank, l)) {
      if (options & kFrontGlow)
        g->draw = effect_routine_id(fx31_kind_dispatch);
      else
        g->position = on_camera_line(e, distance);
    }
  }
  if (options & kDarkGlow) {
    if (EffectInstance* g = fx31::scene_particle(e, kPlainGlowBank, glow_look(e, kDarkColour)))
      g->position = on_camera_line(e, distance - kDarkCloser);
  } else if ((options & (kGlow | kFrontGlow)) == 0 && (options & kFlatGlow)) {
    fx31::ParticleLook l = glow_look(e, kGlowColour);
    l.size = uint16_t(int32_t(radius(e) * kFlatSize));
    l.draw_kind = 6;
    if (EffectInstance* g = fx31::scene_particle(e, kPlainGlowBank, l)) g->position.y += kFlatLift;
  }
}

void ground_ring(EffectInstance* e) {
  EffectInstance* r = fx31::child(e, kRingBank, fx31::kGroundRingShort);
  if (r == nullptr) return;
  namespace ring = fx31::ring;
  fx2::set_param_s16(r, ring::kFrames1, phase(e, kFirstFrames));
  fx2::set_param_s16(r, ring::kWait7, phase(e, kHold));
  fx2::set_param_s16(r, ring::kFrames9, phase(e, kFadeOut));
  fx2::set_param_float(r, ring::kRadius, radius(e));
}

// The offset `out` along the z axis turned by the angles.
Vec4 turned_out(int32_t ax, int32_t ay, float out) {
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{int16_t(ax), int16_t(ay), 0});
  return fx2::turned(m, Vec4{0, 0, out, 0});
}

}  // namespace

void fx31_dome_rows(EffectInstance* e) {
  const int32_t fill = e->angle_x;
  for (uint32_t k = 0; k < kRowCount; ++k) {
    const int32_t from = kRowSpan * int32_t(k);
    const int32_t v = fill < from ? 0 : fill < from + kRowSpan ? fill - from : kRowSpan;
    e->parameters[kRows + k] = uint8_t(v);
  }
}

void fx31_dome_sparks(EffectInstance* e) {
  for (uint32_t k = 0; k < kRowCount; ++k) {
    if (row(e, k) != kRowSpan) continue;
    EffectInstance* s = fx31::child(e, kSparkBank, fx31::kSpark);
    if (s == nullptr) continue;
    s->parameters[kSparkVariant] = 0;
    s->depth_bias = -20;
    fx2::set_param_s16(s, kSparkLife, int16_t(4 + Rand::bits(7)));
    fx2::set_param_s16(s, kSparkSizeBase, 48);
    fx2::set_param_s16(s, kSparkSizeMask, 255);
    const int32_t ax = -kRowSpan * int32_t(k) - int32_t(Rand::bits(127));
    const int32_t ay = int32_t(Rand::bits(kAngleMask));
    const Vec4 p = turned_out(ax, ay, radius(e) + kSparkOut);
    s->position = fx31::along(e->position, p, 1.0f);
  }
}

void fx31_dome_embers(EffectInstance* e) {
  if (row(e, 0) != kRowSpan) return;
  const int32_t n = (e->parameters[kOptions] & kFewerEmbers) ? 3 : 8;
  for (int32_t i = 0; i < n; ++i) {
    fx31::ParticleLook l;
    l.list = 6;
    l.colour = kEmberColour;
    l.size = uint16_t(256 + Rand::bits(255));
    l.rotation = uint16_t(Rand::bits(kAngleMask));
    l.depth_bias = -40;
    l.motion = fx31::kMotionOrbit;
    const int32_t t = (i < n / 2 ? -64 : -320) - int32_t(Rand::bits(255));
    l.full_alpha = uint8_t((t >> 5) + int32_t(Rand::bits(7)) + 26);
    l.fade_in = int16_t(8 + Rand::bits(3));
    l.hold = int16_t(12 + Rand::bits(7));
    l.fade_out = int16_t(2 + Rand::bits(3));
    EffectInstance* c = fx31::scene_particle(e, kEmberBank, l);
    if (c == nullptr) continue;
    c->prev_position = e->position;
    const Vec4 p = turned_out(t, 0, radius(e) + kEmberOut);
    fx2::set_param_float(c, fx31::kParticleSub, p.y);
    fx2::set_param_float(c, fx31::kParticleSub + 4, p.z);
    fx2::set_param_s16(c, fx31::kParticleSub + 8, int16_t(Rand::bits(kAngleMask)));
    const int32_t step = 20 + int32_t(Rand::bits(15));
    fx2::set_param_s16(c, fx31::kParticleSub + 10, int16_t(i & 1 ? step : -step));
  }
}

namespace {

// Growth (kind 1): the fill rises to full, sparks fly on odd counts, the embers circle.
void grow(EffectInstance* e) {
  const int16_t c = fx31::step_counter(e, kCounter, 1);
  const int16_t n = phase(e, kFirstFrames);
  const bool done = c >= n;
  e->angle_x = done ? int16_t(kFull) : int16_t(kFull * c / n);
  if (done) to_hold(e);
  fx31_dome_rows(e);
  // The count of this growth frame, before a completed growth reloads it with the hold.
  if (c & 1) fx31_dome_sparks(e);
  fx31_dome_embers(e);
}

// Fade-in (kind 21): the full dome's alpha rises, the embers circle.
void fade_in(EffectInstance* e) {
  const int16_t c = fx31::step_counter(e, kCounter, 1);
  const int16_t n = phase(e, kFirstFrames);
  const bool done = c >= n;
  fx2::set_alpha(e, done ? kFullAlpha : kFullAlpha * c / n);
  if (done) to_hold(e);
  fx31_dome_embers(e);
}

// One frame after the set-up: the first phase, the hold or the fade-out, then the tail.
void run(EffectInstance* e, void (*first)(EffectInstance*)) {
  switch (e->state[kState]) {
    case kFirst:
      first(e);
      break;
    case kHolding:
      hold(e);
      break;
    case kFading:
      fade_out(e);
      break;
    default:
      break;
  }
  tail(e);
}

}  // namespace

void fx31_dome_step(EffectInstance* e) {
  fx31::follow_ground(e);
  if (e->state[kState] == kSetUp) {
    if (!own_rects(e)) return fx2::kill(e);
    start(e, kFullAlpha, 0);
  }
  run(e, grow);
}

void fx31_dome_flash_step(EffectInstance* e) {
  fx31::follow_ground(e);
  if (e->state[kState] == kSetUp) {
    if (!own_rects(e)) return fx2::kill(e);
    ground_ring(e);
    glows(e);
    start(e, 0, kFull);
  }
  run(e, fade_in);
}
