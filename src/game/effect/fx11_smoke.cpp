// Smoke columns (kind 6): two kinds of family-3 puffs on two timers.
#include "game/effect/fx11_fields.h"

namespace fx11 {

namespace {

// Both specs are templates; puff takes a copy, so it can change the scale for one child.
constexpr ChildSpec kLightPuff = {2,  1,  0x7f7f7f, -25, 0, 0, 0, 1, 4, 7,
                                  10, 149, 16, 2,   1, 6, 0};
constexpr ChildSpec kDarkPuff = {1,  1,  0x516c11, -20, 3, 0,  297, 1, 13, 10,
                                 7, 158, 135, 13,  1, -5, -32};
constexpr uint32_t kLightAlpha = 2, kDarkAlpha = 13;
constexpr uint8_t kDarkWait = 9;

// When no child can be made the puff is skipped, and the caller's timer restarts all the same.
void puff(const EffectInstance* e, ChildSpec s, uint32_t a, Rand rnd, uint16_t scale) {
  s.scale = scale;
  if (EffectInstance* c = spawn_child(s, e->position, rnd)) set_alpha(c, a);
}

}  // namespace

void smoke_step(EffectInstance* e) {
  Rand rnd = placed_rand();
  uint8_t& t1 = e->state[2];
  uint8_t& t2 = e->state[3];
  if (e->state[0] == 0) {
    e->state[0] = 1;
    t1 = uint8_t(rnd.r(3));
    t2 = 0;
  }
  // A drawn wait of t passes t steps before the next pair; 0 puffs again on the very next step.
  if (t1 == 0) {
    for (int i = 0; i < 2; ++i) puff(e, kLightPuff, kLightAlpha, rnd, uint16_t(161 + rnd.r(31)));
    t1 = uint8_t(rnd.r(3));
  } else {
    --t1;
  }
  // Starts at 0, so the first step puffs; a wait of 9 then makes it one dark puff every 10 steps.
  if (t2 == 0) {
    puff(e, kDarkPuff, kDarkAlpha, rnd, kDarkPuff.scale);
    t2 = kDarkWait;
  } else {
    --t2;
  }
}

}  // namespace fx11
