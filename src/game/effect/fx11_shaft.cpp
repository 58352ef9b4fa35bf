// Light shafts (kind 5): a fan of light that rides a moving stage part and fades in or out by a
// game flag.
#include <algorithm>

#include "base/calc.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/fx11_fields.h"
#include "game/flow/progress.h"

namespace fx11 {

namespace {

constexpr uint32_t kFlagHidden = 455, kFlagShown = 483;
constexpr uint8_t kTop = 112, kFade = 8;

enum ShaftState : uint8_t { kSetUp = 0, kFadeIn = 1, kShown = 2, kFadeOut = 3, kHidden = 4 };

constexpr uint32_t kArcPoints = 17;
constexpr int32_t kArcStart = 512, kArcStep = 192;
constexpr float kArcRadius = 76.0f, kShaftHeight = 120.0f;
constexpr uint8_t kShaftBlend = 1;

// An upright band on an arc around the position: the upper edge lit by a slow pulse, the lower
// edge and the two ends clear.
void shaft_draw(EffectInstance* e) {
  using namespace effect_draw;
  Blend blend{};
  if (!blend_of(kShaftBlend, blend)) return;
  const uint32_t top = uint32_t(
      int32_t((calc_sin(e->angle_x * 64 + 1792) + 2.0f) * 0.33f * float(alpha(e))) & 0xff);
  const uint32_t rgb = e->colour & 0x00ffffffu;
  constexpr uint32_t vertices = 2 * kArcPoints;
  constexpr uint32_t bytes = kStripHead + kStripVertex * vertices;
  uint8_t* r = record_room(bytes);
  if (!r) return;
  record_head(r, kCodeShadedStrip | size_field(vertices), blend, 0);
  uint8_t* v = r + kStripHead;
  int32_t depth = 0;
  for (uint32_t k = 0; k < kArcPoints; ++k) {
    const int32_t a = e->angle_y + kArcStart + kArcStep * int32_t(k);
    const bool end = k == 0 || k == kArcPoints - 1;
    for (int upper = 0; upper < 2; ++upper) {
      const Vec4 p{e->position.x + calc_sin(a) * kArcRadius,
                   e->position.y + (upper ? kShaftHeight : 0.0f),
                   e->position.z + calc_cos(a) * kArcRadius, 1.0f};
      Screen s;
      // A corner off screen leaves the band undrawn this frame.
      if (!project(s, p, e->depth_bias)) return;
      put_xy(v, s.p.x, s.p.y);
      put32(v + 4, uint32_t(s.p.z));
      put32(v + 8, rgb | (upper && !end ? top : 0u) << 24);
      depth = std::max(depth, s.p.z);
      v += kStripVertex;
    }
  }
  record_done(bytes);
  record_insert(r, depth);
}

bool shown(const EffectInstance* e) {
  return e->parameters[2] ? game_flag_test(kFlagShown) : !game_flag_test(kFlagHidden);
}

}  // namespace

void shaft_step(EffectInstance* e) {
  const uint8_t group = e->parameters[0], element = e->parameters[1];
  Vec4 part;
  const bool riding = part_translation(group, element, &part);
  if (e->state[0] == kSetUp) {
    if (!riding) {
      // A group or element the stage does not have leaves nothing to ride on.
      kill(e);
      return;
    }
    e->angle_y = get<int16_t>(e, 4);
    e->velocity = e->position;
    e->flags |= kEffectVisible;
    e->draw = effect_routine_id(shaft_draw);
    if (shown(e)) {
      set_alpha(e, kTop);
      e->state[0] = kShown;
    } else {
      set_alpha(e, 0);
      e->state[0] = kHidden;
    }
  } else {
    switch (e->state[0]) {
      case kFadeIn:
        if (alpha(e) + kFade < kTop) {
          set_alpha(e, alpha(e) + kFade);
        } else {
          set_alpha(e, kTop);
          e->state[0] = kShown;
        }
        break;
      case kShown:
        if (!shown(e)) e->state[0] = kFadeOut;
        break;
      case kFadeOut:
        if (alpha(e) <= 2 * kFade) {
          set_alpha(e, 0);
          e->state[0] = kHidden;
        } else {
          set_alpha(e, uint32_t(alpha(e) - kFade));
        }
        break;
      case kHidden:
        if (shown(e)) e->state[0] = kFadeIn;
        break;
      default:
        break;
    }
  }
  if (riding)
    e->position = Vec4{e->velocity.x + part.x, e->velocity.y + part.y, e->velocity.z + part.z,
                       e->velocity.w};
  e->angle_x = int16_t(e->angle_x + 1);
}

}  // namespace fx11
