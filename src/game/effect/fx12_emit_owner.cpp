// The emitters that stand on the impact's owner: the flat ground puff under it and the wide and
// narrow splashes around it. An impact without a live owner is killed by them, which ends its
// row.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_emit.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"
#include "game/effect/fx12_turn.h"

namespace fx12 {

namespace {

constexpr uint8_t kPuffKind = 62;
constexpr uint8_t kSplashKind = 56;
constexpr uint8_t kWaterSlot = 2;
constexpr uint32_t kSplashList = 6;
constexpr uint16_t kSplash =
    kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;

// The impact's owner; false with the impact killed when there is none to stand on.
bool live_owner(EffectInstance* impact, Fx12Object* owner) {
  if (!impact->owner || !check_owner(impact, owner)) {
    kill(impact);
    return false;
  }
  return true;
}

bool big_enemy(const Fx12Object& o) { return o.cls == 2 && (o.kind == 0x0B || o.kind == 0x10); }

void splashes(EffectInstance* impact, bool narrow, bool sound) {
  Fx12Object owner;
  if (!live_owner(impact, &owner)) return;
  const uint8_t base = narrow ? 5 : 22;
  const float height = SparkFields{impact}.surface_height();
  // A particle that cannot be made still counts, so a full pool ends the loop.
  uint32_t made = 0, bound = 0;
  do {
    if (EffectInstance* p = emit_particle(impact, kSplashKind, kBankWater, false)) {
      const SparkFields f{p};
      p->position = owner.position;
      p->position.y = height;
      p->position.x += (rand_f() - 0.5f) * 60;
      p->position.y += (rand_f() - 0.5f) * 12;
      p->position.z += (rand_f() - 0.5f) * 70;
      p->flags |= kSplash;
      p->draw_kind = 1;
      p->blend = 1;
      p->colour = slot_colour(kWaterSlot);
      uint32_t scale = 4 + 2 * (rand_r() & 63);
      if (narrow) scale += rand_r() & 63;
      p->scale = uint16_t(scale);
      p->rotation = uint16_t((rand_r() & 4095) + 1);
      p->depth_bias = -85;
      frame_list(p, kSplashList);
      p->velocity = Vec4{0, 1.8f, 0, 0};
      tilt_yaw(p->velocity, 3755, int32_t(rand_r() & 4095));
      p->acceleration = p->velocity;
      scale3(p->acceleration, -0.17f);
      p->acceleration.y = -0.48f;
      f.counter() = 8;
      const uint8_t step = uint8_t(alpha(p) / (16 + (rand_r() & 3)));
      f.alpha_step() = step ? step : 1;
    }
    ++made;
    bound = base + (rand_r() & 7);
  } while (made < bound);
  if (sound) splash_sound(impact);
}

}  // namespace

void emit_puff(EffectInstance* impact) {
  Fx12Object owner;
  if (!live_owner(impact, &owner)) return;
  if (owner.cls == 0 && owner.state == 4) return;
  EffectInstance* p = emit_particle(impact, kPuffKind, kBankWater, false);
  if (!p) return;
  p->position = impact->position;
  p->prev_position = impact->prev_position;
  p->flags |= kEffectVisible;
  p->blend = 1;
  p->palette = 6;
  p->draw_kind = 2;
  p->colour = 0x2F7F7F7F;
  p->rotation = uint16_t(owner.angle_y - 512);
  const bool big = big_enemy(owner);
  frame_list(p, big ? 9 : 8);
  p->scale = big ? 576 : 288;
  SparkFields{p}.counter() = 120;
}

void emit_splash_wide(EffectInstance* impact, bool sound) { splashes(impact, false, sound); }
void emit_splash_narrow(EffectInstance* impact, bool sound) { splashes(impact, true, sound); }

}  // namespace fx12
