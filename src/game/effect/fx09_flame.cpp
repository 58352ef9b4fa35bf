// The children that stay on a joint: flames that throw embers and burn out, and glimmers that
// fade; both jitter about their joint and may end early on the owner's motion mark.
#include "base/calc.h"
#include "game/effect/fx09_fields.h"

namespace fx09 {
namespace {

constexpr uint8_t kBankEmber = 3;
constexpr uint32_t kEndList = 3;
constexpr uint16_t kFlameFlags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;

// Follows the joint while the owner stays (dropping it when it goes), else drifts; then a new
// jitter of that scale. False when the owner was found gone.
bool follow(EffectInstance* e, float jitter) {
  bool kept = true;
  if (e->owner) {
    FxObjectView v;
    if (!fx_object(fx_object_at(e->owner.addr), &v) || (v.flags & kFxObjectGoing)) {
      e->owner = nullptr;
      kept = false;
    } else {
      const Vec4 at = spec_position(e, JointFields{e}.spec());
      e->position = Vec4{at.x + e->velocity.x, at.y + e->velocity.y, at.z + e->velocity.z, 1};
    }
  }
  if (!e->owner && kept) {
    e->position.x += e->velocity.x;
    e->position.y += e->velocity.y;
    e->position.z += e->velocity.z;
  }
  const float x = fraction(draw(), 11), y = fraction(draw(), 14), z = fraction(draw(), 17);
  e->velocity = Vec4{(x - 0.5f) * jitter, (y - 0.5f) * jitter, (z - 0.5f) * jitter, 0};
  return kept;
}

void owner_wait(EffectInstance* e) {
  FxObjectView v;
  const bool seen = fx_object(fx_object_at(e->owner.addr), &v);
  step_wait(e, seen ? &v : nullptr);
}

// One step of a 16-bit life; true when it ran out.
bool life_out(JointFields f) {
  if (f.life() == 0) return true;
  f.set_life(uint16_t(f.life() - 1));
  return f.life() == 0;
}

void ember(EffectInstance* flame) {
  EffectInstance* e = create(kEmber, kBankEmber, flame->category);
  if (!e) return;
  const JointFields f{e};
  e->flags = JointFields{flame}.ember_flags();
  set_frame(e, kEndList, 8 + bits(draw(), 8, 7));
  e->colour = flame->colour;
  e->palette = flame->palette;
  uint32_t x = draw();
  const uint16_t scale = uint16_t(flame->scale / 2 + bits(x, 11, 63));
  e->scale = scale;
  f.set_size(int16_t(scale / 16));
  e->rotation = uint16_t(bits(x, 14, 1));
  e->depth_bias = flame->depth_bias;
  e->position = flame->position;
  e->position.x += (fraction(draw()) - 0.5f) * 3.0f;
  e->position.y += (fraction(draw()) - 0.5f) * 3.0f;
  e->position.z += (fraction(draw()) - 0.5f) * 3.0f;
  const float h = 0.6f + 0.3f * fraction(draw());
  x = draw();
  const int32_t a = int32_t(bits(x, 11, 4095));
  e->velocity = Vec4{h * calc_sin(a), 0.8f + 0.4f * fraction(draw()), h * calc_cos(a), 0};
}

}  // namespace

void flame_step(EffectInstance* e) {
  JointFields f{e};
  follow(e, 2.0f);
  if (e->state[0] == 0) {
    e->flags |= kFlameFlags;
    const uint32_t x = draw();
    set_frame(e, bits(x, 11, 1), bits(x, 14, 7));
    e->state[1] = uint8_t(bits(x, 8, 7));
    e->state[0] = 1;
    return;
  }
  if (e->state[0] != 1) return;
  if (e->state[1] == 0) {
    ember(e);
    e->state[1] = uint8_t(bits(draw(), 8, 7) | 8);
  } else {
    --e->state[1];
  }
  owner_wait(e);
  if (life_out(f) || (f.wait() & kMarkSeen)) {
    set_frame(e, kEndList, 8 + bits(draw(), 8, 3));
    e->state[0] = 2;
  }
}

void ember_step(EffectInstance* e) { e->scale = uint16_t(e->scale + JointFields{e}.size()); }

void glimmer_step(EffectInstance* e) {
  JointFields f{e};
  const bool kept = follow(e, 1.5f);
  if (!kept && e->state[0] == 1) e->state[0] = 2;
  if (e->state[0] == 0) {
    e->flags |= kEffectVisible;
    f.fade() = uint8_t(alpha(e) / 4);
    e->state[0] = 1;
  }
  if (e->state[0] <= 1) {
    owner_wait(e);
    if (life_out(f) || (f.wait() & kMarkSeen)) e->state[0] = 2;
  } else {
    if (f.fade() >= alpha(e)) {
      kill(e);
      return;
    }
    set_alpha(e, alpha(e) - f.fade());
  }
  e->state[1] ^= 1;
  if (e->state[1]) {
    const uint32_t x = draw();
    set_frame(e, kEndList + bits(x, 11, 1));
    e->scale = uint16_t(f.size() * 7 + bits(draw(), 8, 15));
    e->rotation = uint16_t(bits(x, 11, 4095));
  }
}

}  // namespace fx09
