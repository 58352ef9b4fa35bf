// Light shafts (kind 5): a fan of light that rides a moving stage part and fades in or out by a
// game flag.
#include <algorithm>

#include "game/effect/fx11_fields.h"
#include "game/flow/progress.h"

namespace fx11 {

namespace {

constexpr uint32_t kFlagHidden = 455, kFlagShown = 483;
constexpr uint8_t kTop = 112, kFade = 8;

enum ShaftState : uint8_t { kSetUp = 0, kFadeIn = 1, kShown = 2, kFadeOut = 3, kHidden = 4 };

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
