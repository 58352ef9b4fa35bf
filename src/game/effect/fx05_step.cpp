// What the kinds of family 5 share within an update.
#include "game/effect/fx05_kinds.h"

namespace fx05 {

// Opens an update by fetching the owner and, on request, the joint, and holds the colour and fade
// steps the kinds share. False means the caller must stop: the owner check failed, or the joint is
// missing and the effect has been killed. s.joint is set only when a joint was asked for.
bool begin(Step& s, bool check, bool need_joint) {
  if (check) {
    if (!owner_check(s.e, &s.owner)) return false;
  } else {
    owner_of(s.e, &s.owner);
  }
  if (need_joint) {
    s.joint = joint_matrix(s.owner, s.f.joint());
    if (!s.joint) {
      kill(s.e);
      return false;
    }
  }
  return true;
}

void colour_with(Step& s, uint8_t base, uint32_t random_mask) {
  s.e->colour = colour_set(base, s.owner);
  if (random_mask) set_alpha(s.e, alpha(s.e) + (s.rand.next() & random_mask));
}

bool fade(EffectInstance* e, uint8_t step, uint8_t at) {
  const uint8_t a = alpha(e);
  if (a >= at)
    set_alpha(e, a - step);
  else if (a > 0)
    set_alpha(e, a - 1);
  else
    return false;
  return true;
}

bool fade_out_one(EffectInstance* e) {
  const uint8_t a = alpha(e);
  set_alpha(e, a - 1);
  return a == 1;
}

void fade_stages(Step& s) {
  const uint8_t a = alpha(s.e), a0 = s.f.alpha0();
  uint8_t& stage = s.f.stage();
  // At most one stage passes per call. With a start alpha of 60, the lists change below 30, 20 and
  // 15.
  if (stage == 2 && a < a0 / 4) {
    take_list(s.e, 5);
    stage = 3;
  } else if (stage == 1 && a < a0 / 3) {
    take_list(s.e, 4);
    stage = 2;
  } else if (stage == 0 && a < a0 / 2) {
    take_list(s.e, 3);
    stage = 1;
  }
}

}  // namespace fx05
