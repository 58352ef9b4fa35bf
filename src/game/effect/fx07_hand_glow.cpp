// The glow that follows a hero's weapon hand (kinds 3 and 9): a 13-point history of the hand,
// marked every 10 units, drawn as two head sprites and sprites along a curve through the marks.
#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/fx07_common.h"
#include "game/effect/fx07_glow.h"
#include "game/effect/trail_buffer.h"

namespace {

using namespace fx07;

constexpr uint8_t kLast = 12;  // 13 points
constexpr float kMarkLength = 10.0f;
constexpr float kFullLength = 400.0f;
constexpr uint8_t kFullAlpha = 58;
constexpr uint8_t kSwitchedOn = 0x1;

TrailBuffer* history(const EffectInstance* e) {
  return e->buffer ? emu::to_ptr<TrailBuffer>(e->buffer) : nullptr;
}

void reset(EffectInstance* e, TrailBuffer* t) {
  t->filled = 0;
  t->drawn = 0;
  t->refill = 0;
  for (uint32_t i = 0; i <= t->n; ++i) t->points.get()[i] = e->position;
  params(e).glow_marks = 0;
}

void swap_colours(EffectInstance* e) {
  Params& p = params(e);
  const uint32_t rgb = e->colour & 0xffffff;
  set_rgb(e, p.colour_save);
  p.colour_save = (p.colour_save & 0xff000000u) | rgb;
}

}  // namespace

namespace fx07 {

void hand_glow(EffectInstance* e) {
  Fx07CarrierView owner;
  if (!fx07_carrier(object(e->owner), &owner) || (owner.obj_flags & kRemoving)) {
    kill(e);
    return;
  }
  Params& p = params(e);
  const Mat4* j = joint(owner.model, p.joint);
  if (!j) {
    kill(e);
    return;
  }
  e->position = apply(*j, e->velocity);
  if (e->state[0] == 0) {
    if (!trail_create(e, 21u | uint32_t(kLast) << 8)) {
      kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->draw = effect_routine_id(fx07_draw_glow);
    p.glow_marks = 0;
    e->state[0] = 1;
  }
  TrailBuffer* t = history(e);
  if (!t || t->n != kLast) {
    kill(e);
    return;
  }
  const bool on = kind_of(e) == 3 ? (fx07_player_flags() & kSpecialMode) != 0
                                  : (owner.frame_flags & kGlowSwitch) != 0;
  if (on != ((p.colour_step & kSwitchedOn) != 0)) {
    swap_colours(e);
    p.colour_step ^= kSwitchedOn;
  }
  const bool hidden = (kind_of(e) == 3 && event_mode() && !(e->category & kEventCategory)) ||
                      !model_shown(owner.model) || !(owner.obj_flags & kShown);
  if (hidden)
    e->flags &= uint16_t(~kEffectVisible);
  else
    e->flags |= kEffectVisible;
  if (hidden || (owner.frame_flags & kEventReset) || (state_word_a() & kJump)) {
    reset(e, t);
    return;
  }
  Vec4* points = t->points.get();
  for (uint32_t i = kLast; i > 0; --i) points[i] = points[i - 1];
  points[0] = e->position;
  if (t->filled < kLast) ++t->filled;
  t->drawn = t->filled;
  float total = 0, run = 0;
  uint16_t marks = 0;
  for (uint32_t i = 0; i < kLast; ++i) {
    const float d = length(minus(points[i + 1], points[i]));
    total += d;
    run += d;
    if (run >= kMarkLength) {
      marks = uint16_t(marks | 1u << i);
      run = 0;
    }
  }
  p.glow_marks = marks;
  set_alpha(e, total < kFullLength ? uint32_t(2 + total * 0.14f) : kFullAlpha);
}

}  // namespace fx07

namespace {

// One sprite of the instance's current image at a point, with an alpha and a size.
void sprite_at(EffectInstance* e, const Vec4& at, uint32_t a, uint16_t size) {
  const Vec4 pos = e->position;
  const uint32_t colour = e->colour;
  const uint16_t scale = e->scale;
  e->position = at;
  set_alpha(e, a);
  e->scale = size;
  effect_draw_sprite(e);
  e->position = pos;
  e->colour = colour;
  e->scale = scale;
}

}  // namespace

void fx07_draw_glow(EffectInstance* e) {
  TrailBuffer* t = history(e);
  if (!t || t->n != kLast) return;
  effect_draw::Screen head;
  const int16_t bias = e->depth_bias;
  e->depth_bias = -10;
  const bool on_screen = effect_draw::project(head, e->position, e->depth_bias);
  e->depth_bias = bias;
  if (!on_screen) return;
  effect_frame_list(e, 5);
  sprite_at(e, e->position, 88, 32);
  sprite_at(e, e->position, 56, 128);
  const uint16_t marks = params(e).glow_marks;
  if (!marks) return;
  const Vec4* points = t->points.get();
  // The marked points in order, then the last point.
  Vec4 curve[kLast + 2];
  int32_t n = 0;
  for (uint32_t i = 0; i < kLast; ++i)
    if (marks >> i & 1) curve[n++] = points[i + 1];
  if (!(marks >> (kLast - 1) & 1)) curve[n++] = points[kLast];
  // A lone mark on the last point runs from the head.
  if (n == 1) {
    curve[1] = curve[0];
    curve[0] = points[0];
    n = 2;
  }
  // A cubic needs four points: one mark gets points at a third and two thirds of the way to the
  // last point, two marks one halfway between the second and the last.
  if (n == 2) {
    const Vec4 a = curve[0], b = curve[1];
    curve[1] = plus(a, scaled(minus(b, a), 1.0f / 3));
    curve[2] = plus(a, scaled(minus(b, a), 2.0f / 3));
    curve[3] = b;
    n = 4;
  } else if (n == 3) {
    curve[3] = curve[2];
    curve[2] = plus(curve[1], scaled(minus(curve[3], curve[1]), 0.5f));
    n = 4;
  }
  effect_frame_list(e, 16);
  const int32_t head_alpha = alpha(e), tail_alpha = t->tail_alpha;
  const int32_t steps = (n - 1) * 10;
  bool drawn = false;
  effect_draw::Screen last{};
  for (int32_t i = 0; i + 1 < n; ++i) {
    // Each segment on the cubic through the four points around it.
    const int32_t first = i < 1 ? 0 : (i > n - 3 ? n - 4 : i - 1);
    Vec4 coeffs[4];
    calc_cubic_coeffs(coeffs, curve + first);
    for (int32_t k = 0; k < 10; ++k) {
      Vec4 at;
      calc_cubic_eval(at, coeffs, (float(i - first) + float(k) / 10.0f) / 3.0f);
      effect_draw::Screen sc;
      if (!effect_draw::project(sc, at, -10)) continue;
      const int32_t dx = (sc.p.x - last.p.x) >> 4, dy = (sc.p.y - last.p.y) >> 4;
      if (drawn && dx * dx + dy * dy <= 16 * 16) continue;
      const int32_t along = i * 10 + k;
      sprite_at(e, at, uint32_t(head_alpha + (tail_alpha - head_alpha) * along / steps), e->scale);
      last = sc;
      drawn = true;
    }
  }
}
