#pragma once
// The kinds of family 5, one routine a behaviour; fx05_main picks them by the kind byte.
#include "game/effect/fx05_common.h"

namespace fx05 {

// What an update of a kind works with: the instance's fields, its owner, the joint it starts at
// and the draws of its stream.
struct Step {
  EffectInstance* e;
  Fields f;
  Fx05Object owner;
  const Mat4* joint;
  Rand rand;
  uint8_t& state() const { return e->state[0]; }
  bool setup() const { return e->state[0] == 0; }
  Vec4 joint_pos() const { return joint_position(*joint); }
  int32_t yaw_turn() const { return owner.yaw + e->angle_y; }
};

// The owner check (when `check`) and the joint: false, with the instance killed, when the owner
// is gone or the model lacks the joint (`need_joint`), so nothing reads past its joints.
bool begin(Step& s, bool check, bool need_joint);
inline Step step_of(EffectInstance* e) { return Step{e, Fields{e}, Fx05Object{}, nullptr, rand_of(e)}; }
// The set-up's colour from the kind's set with `random_mask` added to its alpha.
void colour_with(Step& s, uint8_t base, uint32_t random_mask);
// alpha - step while alpha is at least `at`, else - 1 while above 0; false when it was already 0.
bool fade(EffectInstance* e, uint8_t step, uint8_t at);
// Alpha less one; true on the frame that takes it from 1 to 0.
bool fade_out_one(EffectInstance* e);
// Lists 3, 4 and 5 as the alpha falls below a half, a third and a quarter of its start.
void fade_stages(Step& s);
inline int32_t sign_of(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

void spray(EffectInstance* e);        // 0
void stain_update(EffectInstance* e);  // 1
void streak(EffectInstance* e);       // 2
void streak_managed(EffectInstance* e);  // 3
void follow_drop(EffectInstance* e);  // 4
void splash(EffectInstance* e);       // 5
void streak_side(EffectInstance* e);  // 6
void spray_timer(EffectInstance* e);  // 7
void delayed_drop(EffectInstance* e);  // 8
void burst_sprite(EffectInstance* e);  // 9
void root_drop(EffectInstance* e);    // 10
void long_streak(EffectInstance* e);  // 11
void flash(EffectInstance* e);        // 12
void spark_line(EffectInstance* e);   // 13, 36
void ring(EffectInstance* e);         // 28
void spray_b(EffectInstance* e);      // 30
void emitter(EffectInstance* e);      // 32
void carried_drop(EffectInstance* e);  // 34
void puff_grow(EffectInstance* e);    // 38
void puff_pulse(EffectInstance* e);   // 39
void drops_52(EffectInstance* e);     // 42

}  // namespace fx05
