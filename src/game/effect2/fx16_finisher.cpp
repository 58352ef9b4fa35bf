// Family 16's finisher effects: the ground burst with its flash, the column of light and the
// lightning bolts with their sparks and flashes.
#include <cmath>

#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx16_internal.h"

namespace fx16 {

using fx2::Rand;

namespace {

// A bolt's mode picks its frame list, its path, where its sparks start and whether it glows.
// ground_burst makes one straight bolt and five fanned ones; fx16_spawn_weapon_pair makes the
// arcs.
constexpr uint8_t kStraight = 0, kFanned = 1, kArc = 2;
// Points 0 to 8 span eight segments. The divisions by 8 and 64 and the literal indices 6 and 7 in
// bolt_jitter depend on this count, so they must change with it.
constexpr uint32_t kBoltPoints = 9;
constexpr uint32_t kColumnParticles = 14;
// 400 / 14: the last particle stands 13 steps, about 371.4, from the first.
constexpr float kColumnSpacing = 28.571428f;
constexpr float kCircleRadius = 60.0f;
// A fifth of the 4096-unit turn, rounded down from 819.2.
constexpr int32_t kCircleStep = 819;
constexpr uint32_t kBoltColour = 0x707f7f7f, kGlowColour = 0x607f7f7f;
constexpr uint8_t kBoltAlpha = 0x70;
// Bits of the manager's per-frame activity word while a bolt lives: the player's bank, others.
constexpr uint8_t kPlayerBank = 7;
constexpr uint32_t kBoltActivePlayer = 0x1, kBoltActiveOther = 0x8;

int16_t countdown(const EffectInstance* e) { return fx2::param_s16(e, fx2::kCountdown); }
void set_countdown(EffectInstance* e, int32_t v) {
  fx2::set_param_s16(e, fx2::kCountdown, int16_t(v));
}
// Valid only once trail_create has succeeded in bolt_setup, because the points live in the trail's
// buffer.
Vec4* points(EffectInstance* e) { return emu::to_ptr<TrailBuffer>(e->buffer)->points.get(); }

// Sets just the category and the position; the caller fills in the rest and must allow for null.
EffectInstance* child(EffectInstance* creator, uint8_t kind, const Vec4& at) {
  EffectInstance* c = effect_create(fx2::child_id(creator, kind), creator->category);
  if (c) c->position = at;
  return c;
}

// Sparks E(mode) that a bolt throws off along the yaw.
void setup_spark_e(EffectInstance* c, uint8_t mode) {
  // The caller must set angle_y first, since the velocity below is worked out from it.
  effect_frame_list(c, 10);
  c->colour = kBoltColour;
  fx2::set_param_s16(c, fx2::kCountdown, int16_t(8 + Rand::range(0, 1)));
  // Read after the colour is written, so it is 0x70. With a step of 32, spark() fades it 112, 80,
  // 48, 16 and then ends the spark.
  c->parameters[fx2::kBaseAlpha] = fx2::alpha(c);
  c->parameters[fx2::kAlphaStep] = uint8_t(0x20 + Rand::range(0, 3));
  const bool wide = mode == kFanned;
  c->scale = uint16_t((wide ? 0x500 : 0x400) + Rand::range(0, 63));
  fx2::set_param_float(c, fx2::kSpread, wide ? 20.0f : 10.0f);
  const float side = wide ? 7.0f : 5.0f;
  c->position.x += Rand::centred() * side;
  c->position.z += Rand::centred() * side;
  c->position.y += wide ? 15.0f : 10.0f;
  const float s = wide ? 15.0f + Rand::centred() * 3.0f : 10.0f + Rand::centred() * 2.0f;
  c->velocity = Vec4{s * calc_sin(c->angle_y), 0, s * calc_cos(c->angle_y), 0};
  // A constant pull of 2% of the starting velocity would take 50 updates to stop the spark, far
  // longer than it lives.
  c->acceleration = Vec4{-0.02f * c->velocity.x, 0, -0.02f * c->velocity.z, 0};
}

// Glows F(mode) (sprites) and G(mode) (flat quads) at a bolt: the rotation is drawn before the
// size.
void setup_glow(EffectInstance* c, uint8_t draw_kind, int16_t depth_bias, uint16_t rotation,
                uint16_t size) {
  c->flags = kEffectVisible;
  effect_frame_list(c, 7);
  c->draw_kind = draw_kind;
  c->colour = kGlowColour;
  // Kept in a byte as 232, the two's complement form of -24.
  c->parameters[fx2::kAlphaStep] = uint8_t(-24);
  c->rotation = rotation;
  c->depth_bias = depth_bias;
  c->scale = size;
  // The step scales with the size, so large and small glows change at the same relative rate:
  // 0x200 gives 32, 0x50 gives 5.
  fx2::set_param_s16(c, fx2::kSizeStep, int16_t(size / 16));
}
void setup_glow_f(EffectInstance* c, uint8_t mode) {
  // Named locals fix the order of the two draws; C++ leaves the order of evaluation of call
  // arguments open.
  const auto rotation = uint16_t(Rand::range(0, 4095));
  const auto size = uint16_t(mode != 0 ? 0x50 + Rand::range(0, 63) : 0x200 + Rand::range(0, 127));
  setup_glow(c, 1, -10, rotation, size);
}
void setup_glow_g(EffectInstance* c, uint8_t mode) {
  const auto rotation = uint16_t(Rand::range(0, 4095));
  const auto size = uint16_t(mode == 0 ? 0xc00 + Rand::range(0, 255) : 0x400 + Rand::range(0, 127));
  setup_glow(c, 6, -20, rotation, size);
}

void bolt_setup(EffectInstance* e, uint8_t mode) {
  // The second byte is the point count less one and the third the current alpha, so set_bolt must
  // have written the colour already. At alpha 0x70 the word is 0x01700813.
  const uint32_t trail = 19u | (kBoltPoints - 1) << 8 | uint32_t(fx2::alpha(e)) << 16 | 1u << 24;
  if (!trail_create(e, trail)) return fx2::kill(e);
  e->flags |= kEffectVisible;
  effect_frame_list(e, mode == kArc ? 9 : 8);
  Vec4* p = points(e);
  const Vec4 pos = e->position, prev = e->prev_position;
  // The far end is pinned to prev_position. Point 0 is not written here or in bolt_jitter, which
  // measures heights from it.
  p[kBoltPoints - 1] = prev;
  const float dy = (prev.y - pos.y) / 8.0f;
  if (mode == kArc) {
    // The arc's height fraction t^2 / H is (i / 8)^2 for every bolt whose ends differ in
    // height; taken so, a level bolt gets a flat arc instead of a division by zero.
    const Vec4 u = fx2::turn_y(Vec4{0, 0, 1, 0}, e->angle_y);
    const float dx = pos.x - prev.x, dz = pos.z - prev.z;
    const float d = dx * dx + dz * dz;
    // Height changes evenly while the horizontal distance from prev follows sqrt(1 - (i/8)^2):
    // 0.99 of the full distance at i = 1, 0.87 at i = 4, 0.48 at i = 7. The points lie along the
    // yaw from prev, so the curve meets position only if the yaw points there.
    for (uint32_t i = 1; i < kBoltPoints - 1; ++i) {
      const float s = std::sqrt((1.0f - float(i * i) / 64.0f) * d);
      p[i] = Vec4{prev.x + u.x * s, pos.y + float(i) * dy, prev.z + u.z * s, 1.0f};
    }
  } else {
    // Only y changes, so x, z and the starting height are whatever trail_create left in the
    // points.
    for (uint32_t i = 1; i < kBoltPoints - 1; ++i) p[i].y += float(i) * dy;
  }
  e->state[fx2::kState] = 1;
}

// State 1's sparks and countdown; true when the bolt wants its glows this frame.
bool bolt_charge(EffectInstance* e, uint8_t mode, uint8_t index) {
  const int16_t left = countdown(e);
  const bool glow = mode != kFanned && (left & 1) == 0;
  // Adding the index to the countdown makes neighbouring fanned bolts spark on alternate updates.
  if (mode != kArc && ((left + index) & 1) != 0) {
    // ground_burst swaps the ends of every second fanned bolt, so this choice keeps all sparks at
    // the height of the burst's prev_position.
    const bool from_prev = mode == kFanned && (index & 1) != 0;
    if (EffectInstance* c = child(e, kSpark, from_prev ? e->prev_position : e->position)) {
      // A straight bolt throws sparks all round; a fanned one stays within an eighth of a turn
      // either side of its yaw, which points out from the circle's centre.
      c->angle_y = int16_t(mode == kStraight ? Rand::range(0, 4095)
                                             : e->angle_y + Rand::range(0, 1023) - 512);
      setup_spark_e(c, mode);
    }
  }
  // The count has to start above zero, as only reaching exactly zero ends this state. Until then
  // the alpha flickers upward from 0x70; the last update resets it so that the fade starts from a
  // known value.
  set_countdown(e, left - 1);
  if (left - 1 == 0) {
    fx2::set_alpha(e, kBoltAlpha);
    e->state[fx2::kState] = 2;
  } else {
    fx2::set_alpha(e, kBoltAlpha + Rand::range(0, 15));
  }
  return glow;
}

void bolt_jitter(EffectInstance* e, uint8_t mode) {
  Vec4* p = points(e);
  const float spread = fx2::param_float(e, fx2::kSpread);
  const float dy = (e->prev_position.y - e->position.y) / 8.0f;
  if (mode == kArc) {
    // Stopping at 1 leaves point 0 alone and keeps the unsigned index from wrapping.
    for (uint32_t i = kBoltPoints - 2; i >= 1; --i) {
      p[i].x += Rand::centred() * 1.2f * spread;
      // Height is recomputed from the straight line each update, so it only trembles, while x and
      // z add to their old values and wander.
      p[i].y = p[0].y + float(i) * dy + Rand::centred() * 0.8f * spread;
      p[i].z += Rand::centred() * 1.2f * spread;
    }
  } else {
    // Each point takes its outer neighbour's place before that one moves.
    for (uint32_t i = 1; i <= 6; ++i) {
      p[i].x = p[i + 1].x + Rand::centred() * 2.0f * spread;
      p[i].y = p[0].y + float(i) * dy + Rand::centred() * spread;
      p[i].z = p[i + 1].z + Rand::centred() * 2.0f * spread;
    }
    // Point 7 wanders by itself instead of copying the pinned end. Its offsets then pass down one
    // point per update and reach point 1 six updates later.
    p[7].x += Rand::centred() * spread;
    p[7].y = p[0].y + 7.0f * dy + Rand::centred() * spread;
    p[7].z += Rand::centred() * spread;
  }
  emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = fx2::alpha(e);
}

}  // namespace

// position becomes the near end, point 0, and previous the far end, point 8. It must run before
// the bolt's first update, which builds the trail from these fields.
void set_bolt(EffectInstance* b, uint16_t size, int16_t yaw, uint8_t mode, uint8_t index,
              int16_t count, float spread, const Vec4& position, const Vec4& previous) {
  b->colour = kBoltColour;
  b->scale = size;
  b->angle_y = yaw;
  b->parameters[fx2::kMode] = mode;
  b->parameters[fx2::kLevel] = index;
  set_countdown(b, count);
  fx2::set_param_float(b, fx2::kSpread, spread);
  b->position = position;
  b->prev_position = previous;
}

void ground_burst(EffectInstance* e) {
  switch (e->state[fx2::kState]) {
    case 0: {
      e->flags = kEffectVisible;
      effect_frame_list(e, 4);
      e->colour = kBoltColour;
      e->scale = 640;
      e->rotation = uint16_t(Rand::range(0, 4095));
      e->depth_bias = -30;
      e->draw_kind = 6;
      // The flash holds for the same 20 updates as the burst, whose own count also becomes 16 + 4
      // below.
      if (EffectInstance* c = child(e, kFlash, e->position)) set_countdown(c, countdown(e) + 4);
      e->state[fx2::kState] = 1;
      return;
    }
    case 1: {
      e->rotation = uint16_t(e->rotation + 48);
      e->scale = uint16_t(e->scale * 2);
      // Two doublings, 640 to 1280 to 2560, come before the bolts and the column appear.
      if (++e->state[fx2::kStep] != 2) return;
      const int16_t left = countdown(e);
      if (EffectInstance* b = child(e, kBolt, e->position))
        set_bolt(b, 0x2400, e->angle_y, kStraight, 0, left, 15.0f, e->prev_position, e->position);
      const int32_t a0 = Rand::range(0, 4095);
      for (uint8_t i = 0; i < 5; ++i) {
        const int32_t a = a0 + kCircleStep * i;
        // The circle is centred on prev_position, the same point the column is built from.
        Vec4 at{e->prev_position.x + kCircleRadius * calc_sin(a), e->prev_position.y,
                e->prev_position.z + kCircleRadius * calc_cos(a), 1.0f};
        EffectInstance* b = child(e, kBolt, at);
        // A failed creation costs only that bolt; the rest of the circle is still tried.
        if (b == nullptr) continue;
        set_bolt(b, 0x2300, int16_t(a & kAngleMask), kFanned, i, left, 14.0f, at, at);
        const bool odd = (i & 1) != 0;
        // Both ends share x and z, so fanned bolts are vertical, and alternate ones run in
        // opposite directions.
        b->position.y = odd ? e->position.y : e->prev_position.y;
        b->prev_position.y = odd ? e->prev_position.y : e->position.y;
      }
      if (EffectInstance* c = child(e, kColumn, e->position)) {
        set_countdown(c, left);
        c->prev_position = e->prev_position;
      }
      // The burst carries on without an owner; just this joint effect is skipped.
      if (GameObject* o = fx2::owner_of(e)) fx09_spawn_joint_b(o, 1, 0);
      fx2::sound(e, fx2::param_u32(e, fx2::kSound));
      set_countdown(e, left + 4);
      e->state[fx2::kState] = 2;
      return;
    }
    case 2:
      e->rotation = uint16_t(e->rotation + 48);
      set_countdown(e, countdown(e) - 1);
      if (countdown(e) == 0) e->state[fx2::kState] = 3;
      return;
    default: {
      e->rotation = uint16_t(e->rotation + 48);
      // Clamped before narrowing to 16 bits, so the size cannot wrap. From 2560 it reaches zero on
      // the fifth step, while the alpha is still 32.
      const int32_t size = e->scale > 512 ? e->scale - 512 : 0;
      const int32_t a = fx2::alpha(e) > 16 ? fx2::alpha(e) - 16 : 0;
      e->scale = uint16_t(size);
      fx2::set_alpha(e, a);
      if (size == 0 || a == 0) fx2::kill(e);
    }
  }
}

void bolt(EffectInstance* e) {
  const uint8_t mode = e->parameters[fx2::kMode];
  if (e->state[fx2::kState] == 0) {
    bolt_setup(e, mode);
    // Without a trail buffer, the jitter below would have no points to work on.
    if (e->flags & kEffectKillAfter) return;
  }
  bool glow = false;
  if (e->state[fx2::kState] == 1) {
    glow = bolt_charge(e, mode, e->parameters[fx2::kLevel]);
  } else {
    // From 112 the alpha runs 96, 80, 64, 48, 32, 16 and the next update ends the bolt. The
    // countdown climbs again from zero just for its parity, giving glows at 96 and 64.
    if (fx2::alpha(e) <= 16) return fx2::kill(e);
    fx2::set_alpha(e, fx2::alpha(e) - 16);
    if (fx2::alpha(e) >= 56 && mode != kFanned) {
      const int16_t left = countdown(e);
      glow = (left & 1) == 0;
      set_countdown(e, left + 1);
    }
  }
  bolt_jitter(e, mode);
  // OR-ed in, so bolts of both kinds of bank can mark the same word.
  g_EffectManager.work.frame_word |=
      fx2::bank_of(e) == kPlayerBank ? kBoltActivePlayer : kBoltActiveOther;
  if (!glow) return;
  if (EffectInstance* c = child(e, kSprite, e->position)) setup_glow_f(c, mode);
  for (uint32_t n = mode == kStraight ? 2 : 1; n > 0; --n)
    if (EffectInstance* c = child(e, kSprite, e->position)) setup_glow_g(c, mode);
}

void column(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    if (!particle_pool_create(e, 6, kColumnParticles)) return fx2::kill(e);
    e->flags |= kEffectVisible;
    e->colour = 0x0e7f7f7f;
    e->depth_bias = -20;
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    EffectFrameRecord* frame = effect_frame_list_find(e, 5);
    for (uint32_t i = 0; i < kColumnParticles; ++i) {
      auto* p = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
      // The column is then shorter, but still runs.
      if (p == nullptr) break;
      p->frame = frame;
      p->scale = 1280;
      p->rotation = 0;
      p->head.life = 1;
      p->position = e->prev_position;
      p->position.y += kColumnSpacing * float(i);
    }
    e->state[fx2::kState] = 1;
  } else if (e->state[fx2::kState] == 1) {
    set_countdown(e, countdown(e) - 1);
    if (countdown(e) == 0) e->state[fx2::kState] = 2;
  } else {
    // The alpha starts at 0x0e, so the fade takes six updates, 12 down to 2, before the kill.
    if (fx2::alpha(e) <= 2) return fx2::kill(e);
    fx2::set_alpha(e, fx2::alpha(e) - 2);
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  // Particles carry their own colour. This copy gives them their first one and then passes on each
  // step of the fade.
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* p = reinterpret_cast<SpriteParticle*>(particle_entry(pool, i));
    p->colour = e->colour;
    i = p->head.next;
  }
}

void flash(EffectInstance* e) {
  switch (e->state[fx2::kState]) {
    case 0:
      e->flags = kEffectVisible;
      effect_frame_list(e, 3);
      e->colour = kBoltColour;
      e->scale = 160;
      e->depth_bias = -30;
      e->draw_kind = 0;
      e->state[fx2::kState] = 1;
      return;
    case 1:
      // Grows 160, 320, 640, then shrinks by 128 an update after the hold, reaching zero in five
      // steps like the ground burst.
      e->scale = uint16_t(e->scale * 2);
      if (++e->state[fx2::kStep] == 2) e->state[fx2::kState] = 2;
      return;
    case 2:
      set_countdown(e, countdown(e) - 1);
      if (countdown(e) == 0) e->state[fx2::kState] = 3;
      return;
    default: {
      const int32_t size = e->scale > 128 ? e->scale - 128 : 0;
      const int32_t a = fx2::alpha(e) > 16 ? fx2::alpha(e) - 16 : 0;
      e->scale = uint16_t(size);
      fx2::set_alpha(e, a);
      if (size == 0 || a == 0) fx2::kill(e);
    }
  }
}

}  // namespace fx16
