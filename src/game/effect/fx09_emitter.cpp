// Family 9's one-shot burst, the dissolve's joint emitters and the rising glows they throw.
#include "base/calc.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_fields.h"

namespace fx09 {
namespace {

constexpr uint8_t kBankGlow = 2;
constexpr uint32_t kGlowList = 3;
constexpr uint16_t kGlowFlags = 0x39;
constexpr uint32_t kBurstColour = 0x7f3080ff;
constexpr uint32_t kBurstSpreads = 0x0fff03ff;
constexpr uint32_t kBurstDraw = 0x1000000;
constexpr uint32_t kGlowColour = 0x40606060;
constexpr uint8_t kEmitEvery = 4;

// The emitter's scale, which emitter_step sets from the joint size, drives the glow's look. At
// scale 20 a glow starts at 300 to 363 and its scale step is 10 to 17.
void glow(EffectInstance* emitter) {
  EffectInstance* e = create(kGlow, kBankGlow, emitter->category);
  if (!e) return;
  const JointFields f{e};
  e->flags |= kGlowFlags;
  set_frame(e, kGlowList);
  e->colour = kGlowColour;
  e->draw_kind = 1;
  e->scale = uint16_t(emitter->scale * 15 + bits(draw(), 8, 63));
  e->rotation = uint16_t(bits(draw(), 8, 4095));
  e->depth_bias = emitter->depth_bias;
  // With no hold, glow_step goes straight from full alpha to the fade out.
  f.set_life(0);
  f.set_size(int16_t(emitter->scale / 2 + bits(draw(), 14, 7)));
  e->position = emitter->position;
  e->position.x += (fraction(draw()) - 0.5f) * 4.0f;
  e->position.y += (fraction(draw()) - 0.5f) * 8.0f;
  e->position.z += (fraction(draw()) - 0.5f) * 4.0f;
  const float h = 0.8f + 0.8f * fraction(draw());
  const int32_t a = int32_t(bits(draw(), 14, 4095));
  e->velocity = Vec4{h * calc_sin(a), 0.6f + 0.6f * fraction(draw()), h * calc_cos(a), 0};
  // Set once from the starting velocity, a hundredth of it and opposed, so it brakes the drift
  // along its own line.
  e->acceleration = Vec4{-0.01f * e->velocity.x, -0.01f * e->velocity.y, -0.01f * e->velocity.z, 0};
}

}  // namespace

void burst_step(EffectInstance* e) {
  e->acceleration = Vec4{0, -0.5f, 0, 0};
  // Four counts packed a byte each, the lowest 16 to 19; a draw of 0 gives 0x03010210.
  const uint32_t counts = (16 + bits(draw(), 8, 3)) | 2u << 8 | 1u << 16 | 3u << 24;
  // prev_position holds no position here: fx09_spawn_at stores the burst's direction in it.
  fx00_spawn_burst(e->position, e->acceleration, e->category, kBurstColour, counts, kBurstSpreads,
                   calc_vec_to_angles(e->prev_position), kBurstDraw, 7.0f, 0.0f);
  kill(e);
}

void emitter_step(EffectInstance* e) {
  JointFields f{e};
  FxObjectView v;
  // Once the owner is dropped the emitter stays at its last position and goes on throwing glows
  // until its life ends.
  if (e->owner && (!fx_object(fx_object_at(e->owner.addr), &v) || (v.flags & kFxObjectGoing) ||
                   !(v.flags & kFxJointEffectRunning)))
    e->owner = nullptr;
  if (e->owner) e->position = spec_position(e, f.spec());
  if (e->state[0] == 0) {
    e->flags = 0;
    e->scale = uint16_t(f.size());
    e->depth_bias = int16_t(-f.size() - 20);
    e->state[0] = 1;
  } else {
    // Testing for 0 before the decrement keeps the 16-bit life from wrapping to 65535. The set-up
    // step costs no life.
    if (f.life() == 0 || (f.set_life(uint16_t(f.life() - 1)), f.life() == 0)) {
      kill(e);
      return;
    }
  }
  if (++e->state[1] >= kEmitEvery) {
    e->state[1] = 0;
    glow(e);
  }
}

void glow_step(EffectInstance* e) {
  JointFields f{e};
  switch (e->state[0]) {
    case 0: {
      // The colour's alpha at spawn is the peak. From 64 the glow rises 0, 32, 64, then drops by 4
      // a step.
      f.top() = alpha(e);
      f.fade() = uint8_t(f.top() / 2 ? f.top() / 2 : 1);
      set_alpha(e, 0);
      e->state[0] = 1;
      break;
    }
    case 1: {
      // The 32-bit sum can pass 255 without wrapping, so the peak test holds.
      const uint32_t a = alpha(e) + f.fade();
      if (a < f.top()) {
        set_alpha(e, a);
        break;
      }
      set_alpha(e, f.top());
      f.fade() = uint8_t(f.top() / 16 ? f.top() / 16 : 1);
      e->state[0] = int16_t(f.life()) <= 0 ? 3 : 2;
      break;
    }
    case 2:
      f.set_life(uint16_t(f.life() - 1));
      if (f.life() == 0) e->state[0] = 3;
      break;
    default:
      if (f.fade() >= alpha(e)) {
        kill(e);
        return;
      }
      set_alpha(e, alpha(e) - f.fade());
      break;
  }
  if (f.size() != 0) {
    // Summed signed, so a negative step that would take the scale to 0 or below ends the glow
    // instead of wrapping to a huge one.
    const int32_t s = int32_t(e->scale) + f.size();
    if (s <= 0) {
      kill(e);
      return;
    }
    e->scale = uint16_t(s);
  }
}

}  // namespace fx09
