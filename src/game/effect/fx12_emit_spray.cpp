// The water emitters of index 2: the spray of styles 1 and 3 and the splash of style 2. Their
// droplets fly off the impact turned to its normal and fade by a step from colour slot 2.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_emit.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_turn.h"

namespace fx12 {

namespace {

// Three fixed shapes feed one loop that makes water droplets at the impact's position, throws them
// around its normal and scales them by its multiplier. The emitters below choose only the shape
// and the count. Each droplet leaves with its counter and alpha step filled in, which droplet_step
// (kinds 52 and 60) and splash_drop_step (kind 56) then use for the wait and the fade.
constexpr uint16_t kDroplet = kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove |
                              kEffectFirstMove | kEffectBaseMotion;
constexpr uint8_t kWaterSlot = 2;
constexpr uint32_t kDropletList = 6;

// What tells the three apart; a mask of 0 draws nothing.
struct SprayShape {
  uint8_t kind;
  uint16_t scale_base;
  uint8_t scale_mask;
  uint8_t scale_factor;
  int16_t depth_bias;
  uint8_t counter;
  uint8_t record_mask;
  float spread[3];  // 0 on an axis: no offset drawn for it
  float speed;
  uint16_t tilt;
  uint16_t tilt_mask;
  float drag;
  float fall;
  uint8_t fade_base;
  uint8_t fade_mask;
};

constexpr SprayShape kSprayS1 = {52,    32,   3,   1,      -16,   1,  3, {20, 8, 20},
                                 3.61f, 2815, 511, -0.08f, -0.5f, 24, 3};
constexpr SprayShape kSplashS2 = {56,   68,   63, 2,     -4,     8,  1, {60, 18, 64},
                                  7.0f, 3840, 0,  -0.3f, -0.38f, 18, 3};
// The fade mask 17 has two separate bits, so the draw gives 0, 1, 16 or 17 and the fade divisor is
// 17, 18, 33 or 34, not a value from a continuous range.
constexpr SprayShape kSprayS3 = {60,    32,   15, 1,      -16,    1,  1, {0, 13, 0},
                                 5.21f, 3072, 0,  -0.06f, -0.43f, 17, 17};

void spray(EffectInstance* impact, const SprayShape& s, uint32_t count) {
  const uint8_t m = SparkFields{impact}.multiplier();
  const uint8_t max = slot_alpha(kWaterSlot);
  for (uint32_t i = 0; i < count; ++i) {
    EffectInstance* p = emit_particle(impact, s.kind, kBankWater, true);
    // A droplet that cannot be made still uses up its turn, so a full pool shortens the spray but
    // cannot stall the loop.
    if (!p) continue;
    const SparkFields f{p};
    p->position = impact->position;
    p->flags |= kDroplet;
    p->draw_kind = 1;
    p->blend = 1;
    p->colour = slot_colour(kWaterSlot);
    p->scale = uint16_t(s.scale_base + s.scale_factor * (rand_r() & s.scale_mask));
    p->rotation = uint16_t((rand_r() & 4095) + 1);
    p->depth_bias = s.depth_bias;
    f.counter() = s.counter;
    frame_list(p, kDropletList, rand_r() & s.record_mask);
    if (s.spread[0] != 0) p->position.x += (rand_f() - 0.5f) * s.spread[0];
    if (s.spread[1] != 0) p->position.y += (rand_f() - 0.5f) * s.spread[1];
    if (s.spread[2] != 0) p->position.z += (rand_f() - 0.5f) * s.spread[2];
    p->velocity = Vec4{0, 0, s.speed, 0};
    int32_t tilt = s.tilt;
    // The tilt is drawn only for a shape with a mask, so the others take one random number fewer.
    // For kSprayS1 it runs from 2815 to 3326.
    if (s.tilt_mask) tilt += int32_t(rand_r() & s.tilt_mask);
    tilt_yaw(p->velocity, tilt, int32_t(rand_r() & 4095));
    turn_to_normal(p->velocity, impact->prev_position);
    // Scaling comes before the acceleration is taken from the velocity, so drag grows with the
    // multiplier while the fall set afterwards does not. A multiplier of 0 means no scaling.
    if (m != 0) {
      p->scale = uint16_t(p->scale * m);
      scale3(p->velocity, m);
    }
    p->acceleration = p->velocity;
    scale3(p->acceleration, s.drag);
    p->acceleration.y = s.fall;
    const uint8_t step = uint8_t(max / (s.fade_base + (rand_r() & s.fade_mask)));
    // The division rounds down to 0 when the slot's alpha is below the divisor; a step of at least
    // 1 keeps the fade moving.
    f.alpha_step() = step ? step : 1;
  }
}

}  // namespace

void emit_spray_s1(EffectInstance* impact) {
  const uint8_t m = SparkFields{impact}.multiplier();
  // The count is held to one byte: multiplier 2 gives 24 droplets, 21 gives 252 and 22 wraps round
  // to 8.
  spray(impact, kSprayS1, m ? (12u * m) & 0xff : 12);
}

void emit_splash_s2(EffectInstance* impact) {
  const uint8_t m = SparkFields{impact}.multiplier();
  // Multipliers 0 and 1 both give an even count from 30 to 44; multiplier 3 gives 90 to 132.
  const uint32_t count = m ? 2u * m * (15 + (rand_r() & 7)) : 30 + 2 * (rand_r() & 7);
  spray(impact, kSplashS2, count);
  splash_sound(impact);
}

void emit_spray_s3(EffectInstance* impact) { spray(impact, kSprayS3, 9); }

}  // namespace fx12
