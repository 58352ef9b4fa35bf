// em1d's single-sprite effects: the blade sprite source with its blade sprites and blue puffs,
// the spark point with its bursts and grey puffs, and the floor diamond under the body.
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/flow/progress.h"
#include "game/part/wp9b_floor.h"
#include "game/special/em1d_fx_internal.h"

namespace em1dfx {

namespace {

constexpr uint32_t kBladeColour = 0x70eac672;
constexpr uint32_t kGreyColour = 0x707f7f7f;
constexpr uint32_t kSparkColour = 0x7ff0d0b0;
constexpr uint32_t kBladeSound = 0x4a001d02;
constexpr int16_t kSpriteDepth = -40;
constexpr int16_t kDiamondDepth = -30;
constexpr uint8_t kPuffDraw = 1, kDiamondDraw = 6;
constexpr uint8_t kFullAlpha = 112;
constexpr float kDiamondRadius = 240.0f;
constexpr float kDiamondLift = 10.0f;

// The kKeep bits hold their effects while set, and the effect ends or fades once its bit drops.
// kLastSprite works the other way round and ends the source when it appears.
constexpr uint32_t kKeepSource = 0x1, kLastSprite = 0x2, kKeepDiamond = 0x10, kKeepSparks = 0x4000;

// w is set to 1 whatever a and b hold, so the result is a point that joint_apply can move with the
// weapon.
Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
}

}  // namespace

// An invisible source: each call makes one blade sprite at the next part of the blade path and
// then one blue puff, both tied to the weapon. It needs the owner for its signals and the weapon
// for the places.
void blade_sprites(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  GameObject* weapon = e->owner2.get();
  if (leaving(owner) || leaving(weapon) || !(signals(owner) & kKeepSource)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    e->flags = 0;
    if (!game_flag_test(kBladeQuietFlag)) sound(e, kBladeSound, joint_at(weapon, 0));
    phase(e) = 1;
    sub(e) = count(e) = variant(e) = 0;
  }
  // When make gives nothing, count stays, so the same segment is tried again on the next call.
  if (EffectInstance* sprite = make(e->category, 5, 0, 1)) {
    sprite->owner2 = weapon;
    const uint8_t segment = count(e) % 3;
    // velocity carries a point between two neighbours of kBladePath, in the weapon's own space;
    // blade_sprite reads it as such. Segments run 0, 1, 2, 0, so entries 0 to 3 of the path are
    // used.
    sprite->velocity = lerp(kBladePath[segment], kBladePath[segment + 1], q(8));
    count(e) = segment == 2 ? 0 : uint8_t(segment + 1);
  }
  // Tested between the two makes, so the last step still gives its sprite but no puff.
  if (signals(owner) & kLastSprite) {
    end(e);
    return;
  }
  if (EffectInstance* p = make(e->category, 2, 0, 7)) {
    p->owner = weapon;
    puff_init_blue(p);
  }
}

// Phase 1 holds the colour for sub steps, phase 2 fades it. With sub at 2, the first two calls
// hold and the third starts the fade.
void blade_sprite(EffectInstance* e) {
  const GameObject* weapon = e->owner2.get();
  if (leaving(weapon)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    e->flags = kEffectVisible;
    e->colour = kBladeColour;
    e->depth_bias = kSpriteDepth;
    phase(e) = 1;
    sub(e) = uint8_t(2 + bits(8, 1));
    count(e) = variant(e) = 0;
  }
  if (phase(e) == 1) {
    if (--sub(e) == 0) phase(e) = 2;
  } else {
    // Testing before subtracting keeps the alpha above zero: 112 goes to 80, 48 and 16, and the
    // next call ends the sprite.
    if (alpha(e->colour) <= 32) {
      end(e);
      return;
    }
    e->colour = with_alpha(e->colour, alpha(e->colour) - 32u);
  }
  // count flips between 0 and 1, so frame list, size and rotation are drawn anew on every second
  // call.
  if (count(e) == 0) {
    effect_frame_list(e, 3 + bits(11, 1));
    e->scale = uint16_t(128 + bits(8, 63));
    e->rotation = uint16_t(bits(11, 0xfff));
    count(e) = 1;
  } else {
    count(e) = 0;
  }
  // The position is rebuilt from the weapon's joint on each call, so the jitter below does not add
  // up.
  const Vec4 at = joint_apply(weapon, 0, e->velocity);
  e->position = at;
  e->position.x += jitter(2, 11);
  e->position.y += jitter(2, 14);
  e->position.z += jitter(2, 17);
}

// With an owner the puff rides on joint subtype at the offset in velocity; without one it stays
// where its maker put it. The first call changes neither alpha nor scale, so the starting look
// lasts one step.
void puff(EffectInstance* e) {
  if (const GameObject* owner = e->owner.get()) {
    if (leaving(owner)) {
      end(e);
      return;
    }
    e->position = joint_apply(owner, params(e).subtype, e->velocity);
  }
  if (phase(e) == 0) {
    phase(e) = 1;
    return;
  }
  // Signed arithmetic lets a fade pass zero instead of wrapping: alpha 10 with a step of -16 gives
  // -6, which ends the puff.
  const int32_t a = int32_t(alpha(e->colour)) + params(e).alpha_step;
  if (a <= 0) {
    end(e);
    return;
  }
  e->colour = with_alpha(e->colour, uint32_t(a));
  const int32_t s = int32_t(e->scale) + params(e).scale_step;
  if (s <= 0) {
    end(e);
    return;
  }
  e->scale = uint16_t(s);
}

// Expects the caller to have set an owner, here the weapon; the offset and joint 0 set below have
// no effect in puff without it.
void puff_init_blue(EffectInstance* e) {
  e->flags = kEffectVisible;
  effect_frame_list(e, 0);
  e->colour = kBladeColour;
  e->scale = uint16_t(128 + bits(8, 127));
  e->velocity = Vec4{0, 0, 98, 1.0f};
  e->rotation = uint16_t(bits(11, 0xfff));
  e->depth_bias = kSpriteDepth;
  e->draw_kind = kPuffDraw;
  params(e).alpha_step = -16;
  params(e).scale_step = 56;
  params(e).subtype = 0;
}

// Sets no offset and no joint: spark_point gives this puff a position instead.
void puff_init_grey(EffectInstance* e) {
  e->flags = kEffectVisible;
  effect_frame_list(e, 0);
  e->colour = kGreyColour;
  e->scale = uint16_t(192 + bits(8, 127));
  e->rotation = uint16_t(bits(11, 0xfff));
  e->depth_bias = kSpriteDepth;
  e->draw_kind = kPuffDraw;
  params(e).alpha_step = -12;
  params(e).scale_step = 72;
}

// velocity is the offset on the weapon and acceleration is handed to the burst; neither moves the
// point itself.
void spark_point(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  const GameObject* weapon = e->owner2.get();
  if (leaving(owner) || leaving(weapon)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    e->velocity = Vec4{-25, 0, -10, 1.0f};
    e->acceleration = Vec4{0, -0.3f, 0, 0};
    e->flags = 0;
    phase(e) = 1;
    sub(e) = count(e) = variant(e) = 0;
  }
  // Tested before the wait, so a dropped signal ends the point even between two bursts.
  if (!(signals(owner) & kKeepSparks)) {
    end(e);
    return;
  }
  // A sub of 1 skips one call, which makes a burst on every second call; 2 makes it every third.
  if (sub(e) != 0) {
    --sub(e);
    return;
  }
  e->position = joint_apply(weapon, 0, e->velocity);
  e->position.x += jitter(5, 11);
  e->position.y += jitter(5, 14);
  e->position.z += jitter(5, 17);
  // Four counts packed a byte each. With 5 from bits the lowest byte is 29, and the word is
  // 0x0401021d.
  const uint32_t counts = (24 + bits(11, 7)) | 2u << 8 | 1u << 16 | 4u << 24;
  // This draw is thrown away on purpose of order: a and b both come from the one after it, and
  // dropping the call would give them another number.
  draw();
  const uint32_t r = draw();
  const float a = frand_value(r, 14), b = frand_value(r, 17);
  fx00_spawn_burst(e->position, e->acceleration, e->category, kSparkColour, counts, 0xfff07ff, 0,
                   0x1000000, 8 + 1.6f * a, 4 + 0.8f * b);
  sub(e) = uint8_t(1 + bits(14, 1));
  if (EffectInstance* p = make(e->category, 2, 0, 7)) {
    p->position = e->position;
    puff_init_grey(p);
  }
}

// Phase 1 fades in, 2 holds, 3 fades out. The hold signal is not read in phase 1, so a fade-in
// that has begun runs to its end.
void floor_diamond(EffectInstance* e) {
  const GameObject* owner = e->owner.get();
  if (leaving(owner)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    if (!fx2::corner_buffer(e)) {
      end(e);
      return;
    }
    e->flags = kEffectVisible | kEffectCornerQuad;
    effect_frame_list(e, 5);
    e->colour = 0;
    e->rotation = 0;
    e->depth_bias = kDiamondDepth;
    e->draw_kind = kDiamondDraw;
    phase(e) = 1;
  }
  if (phase(e) == 1) {
    // From alpha 0 in steps of 8, the 14th call reaches 112 and starts the hold.
    const uint32_t a = alpha(e->colour) + 8u;
    if (a >= kFullAlpha) {
      e->colour = with_alpha(e->colour, kFullAlpha);
      phase(e) = 2;
    } else {
      e->colour = with_alpha(e->colour, a);
    }
  } else {
    // The step that loses the signal already fades. From 112, 27 steps of 4 lead down to 4, and
    // the next one ends the effect.
    if (phase(e) == 2 && !(signals(owner) & kKeepDiamond)) phase(e) = 3;
    if (phase(e) == 3) {
      if (alpha(e->colour) <= 4) {
        end(e);
        return;
      }
      e->colour = with_alpha(e->colour, alpha(e->colour) - 4u);
    }
  }
  uint8_t& hue = params(e).hue;
  e->colour = with_rgb(e->colour, kCycleColours[hue & 15]);
  hue = (hue + 1) & 15;
  e->position = owner->position;
  Vec4 normal{};
  // The starting value counts if wp9b_floor_height leaves height untouched.
  float height = kTrailBelow;
  wp9b_floor_height(e->position, &normal, &height);
  // velocity holds the floor's normal, which corner_square takes to lay the square on the ground.
  e->velocity = Vec4{normal.x, normal.y, normal.z, 0};
  e->position.y = height + kDiamondLift;
  const float s = calc_sin(e->rotation) * kDiamondRadius;
  const float c = calc_cos(e->rotation) * kDiamondRadius;
  fx2::corner_square(e, s, c, e->velocity);
}

}  // namespace em1dfx
