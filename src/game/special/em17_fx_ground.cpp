// em17's ground wave with its dust and ground marks, and the sprite particles that fly and fall
// under their own simple physics: smoke, bouncing debris, a directed spray and the debris that
// falls through the arena's fixed heights.
#include <algorithm>

#include "base/calc.h"
#include "game/special/em17_fx_internal.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace em17fx {

namespace {

constexpr uint16_t kAreaArena = 0x70b;
constexpr Vec4 kDustPoint{0, -41, 35, 1};

// Without an owner the floor is taken to be at height 0.
float owner_y(const EffectInstance* e) {
  const GameObject* o = e->owner.get();
  return o ? o->position.y : 0.0f;
}

// A sprite particle's look: visible, drawn as a sprite on frame list k.
struct Particle {
  uint32_t list;
  uint16_t scale;
  uint32_t colour;
  // Added to the top byte of colour, so 0x30808080 with rnd(63) starts between 48 and 111.
  uint32_t alpha_add;
  int16_t depth;
};
// Passes the instance's present rotation through, so a caller wanting another one sets it after
// this call. set_look also resets blend and phase, so changes to those must follow it too.
void look(EffectInstance* e, const Particle& l) {
  set_look(e, {kDrawSprite, l.list, l.scale, e->rotation, l.depth, l.colour});
  add_alpha(e, l.alpha_add);
}
void spin(EffectInstance* e) { e->rotation = uint16_t(rnd(0xfff)); }

// pos y plus vel y, vel y plus dv, then pos x and z plus vel x and z.
void integrate(EffectInstance* e, float dv) {
  // Height moves by the old speed before dv applies: speed 8 with dv -0.5 rises 8, then 7.5.
  e->position.y += e->velocity.y;
  e->velocity.y += dv;
  e->position.x += e->velocity.x;
  e->position.z += e->velocity.z;
}

// The bounce of the debris kinds: up again with a new fall and spin, stepping its own frames.
void bounce(EffectInstance* e, float& gravity) {
  em17fx_phase(e) = 2;
  // The upward speed is drawn afresh rather than taken from the impact, so a hard fall bounces no
  // higher than a soft one.
  e->velocity.y = u() * 2 + 4;
  gravity = u() * 0.8f + 0.3f;
  spin(e);
  e->flags |= kEffectFrameStep | kEffectHoldFirst;
}

// Kinds 19 and 22 bounce once just above the owner's floor and end below it.
void land(EffectInstance* e, Em17FxDebrisParams* p) {
  // The owner's height is read on each call, so the floor moves with the owner. With it at 500, a
  // piece bounces below 510 and ends below 470.
  const float y = owner_y(e);
  if (em17fx_phase(e) == 1 && e->position.y < y + 10) {
    p->timer = 0;
    bounce(e, p->gravity);
  } else if (em17fx_phase(e) == 2 && e->position.y < y - 30) {
    end(e);
  }
}

// A start delay counted down in phase 0; true while it runs.
bool delayed(EffectInstance* e, int16_t& timer) {
  // The call that finds the timer at 0 goes on to the set-up: a delay of 3 skips three updates and
  // starts on the fourth. Callers may then reuse the timer as an age.
  if (em17fx_phase(e) != 0 || timer == 0) return false;
  --timer;
  return true;
}

// Turns a vector of length s on the local z axis by the angles; callers use the result as a
// velocity.
Vec4 along(const AngleVec& a, float s) {
  Mat4 m;
  calc_rot_matrix_xyz(m, a);
  Vec4 v;
  Vu0ApplyMatrix(v, m, Vec4{0, 0, s, 1});
  return v;
}

}  // namespace

void b0_ground_wave(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (em17fx_owner_gone(e)) return end(e);
  auto* p = em17fx_params<Em17FxB0Params>(e);
  if (em17fx_phase(e) == 0) {
    // Counting from 0, phase 0 lasts 37 updates. Dust comes in pairs on ticks 0, 3 and so on to
    // 36, which asks for 26 pieces in all.
    if (p->timer++ > 35) em17fx_phase(e) = 1;
    if (p->tick % 3 == 0) {
      for (int i = 0; i < 2; ++i) {
        if (EffectInstance* d = make_b(kBankEmitter, 2)) {
          d->owner = owner;
          em17fx_params<Em17FxB2Params>(d)->mode = p->mode;
        }
      }
    }
    ++p->tick;
  } else if (p->mode == 1) {
    // The timer enters this phase at 37, so mode 1 lasts 37 more updates and the other modes 5.
    // The equality test relies on the timer reaching 74 in single steps.
    if (++p->timer == 74) end(e);
  } else if (p->timer++ > 40) {
    end(e);
  }
  if (owner != nullptr) em17fx_spawn_b3_timed(owner, p->timer);
}

void b2_wave_dust(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (em17fx_owner_gone(e)) return end(e);
  auto* p = em17fx_params<Em17FxB2Params>(e);
  if (em17fx_phase(e) == 0) {
    e->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    em17fx_phase(e) = 1;
    e->draw_kind = kDrawSprite;
    e->rotation = uint16_t(bits(8, 0xfff));
    e->depth_bias = 0;
    frames(e, 3 + rnd(1));
    e->colour = 0x20606060;
    e->scale = uint16_t(bits(8, 63) + 64);
    add_alpha(e, bits(8, 31));
    // The floor is stored once, so later movement of the owner does not shift it for dust already
    // in flight.
    p->floor_y = owner ? owner->position.y : 0.0f;
    if (owner != nullptr) {
      e->angle_x = owner->angles.x;
      e->angle_y = owner->angles.y;
      e->angle_z = owner->angles.z;
    }
    p->timer = 0;
    e->position = joint_apply(owner, 15, kDustPoint);
    float s;
    uint32_t base;
    // Mode 1 throws the dust faster but over a narrower range of x angles: bases of 0 to 448,
    // against 0 to 896 otherwise.
    if (p->mode == 1) {
      s = u() * 5 + 10;
      base = rnd(7) * 64;
    } else {
      s = u() * 5 + 5;
      base = rnd(7) * 128;
    }
    // The mask keeps the angle within 12 bits when the subtraction goes negative: 0 - 31 becomes
    // 4065.
    e->angle_x = int16_t((base - rnd(3) * 31) & 0xfff);
    const int32_t a = int32_t(rnd(7));
    const int32_t b = int32_t(rnd(7));
    // The difference of two draws centres the spread on the owner's heading, at most 217 units to
    // either side, with small deviations the likeliest.
    e->angle_y = int16_t((e->angle_y + (a - b) * 31) & 0xfff);
    e->velocity = along(AngleVec{e->angle_x, e->angle_y, e->angle_z}, s);
  }
  // Below 50 above the floor the dust stops moving vertically and growing, and slides along
  // horizontally.
  if (e->position.y >= p->floor_y + 50) {
    e->position.x += e->velocity.x;
    e->position.y += e->velocity.y;
    e->position.z += e->velocity.z;
    e->scale = uint16_t(e->scale + rnd(3) * 15);
  } else {
    e->position.x += e->velocity.x;
    e->position.z += e->velocity.z;
  }
  // The test for 0 keeps alpha from wrapping to 255. With the timer counted from 0, 21 dimming
  // steps fit before the end, so dust that started at 32 still has 11 left when the timer removes
  // it.
  if (p->timer > 40 && alpha(e) != 0) set_alpha(e, alpha(e) - 1u);
  if (p->timer++ > 60 || alpha(e) == 0) end(e);
}

void b3_ground_mark(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxTimerParams>(e);
  if (em17fx_phase(e) == 0) {
    const auto scale = uint16_t(1024 + rnd(255));
    set_look(e, {kDrawFlat, 1, scale, 0, -20, 0x30606060});
    add_alpha(e, bits(8, 31));
    p->timer = 0;
  }
  // Either limit can come first. Starting alpha is 48 to 79 and there are at most 61 dimming
  // steps: a mark of 48 fades out early, while one of 79 is cut off with 18 left.
  if (p->timer > 60 && alpha(e) != 0) set_alpha(e, alpha(e) - 1u);
  if (p->timer++ > 120 || alpha(e) == 0) end(e);
}

void b18_smoke(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxTimerParams>(e);
  if (em17fx_phase(e) == 0) {
    const auto scale = uint16_t(128 + rnd(127));
    look(e, {1, scale, 0x20808080, rnd(31), -20});
    e->rotation = 0;
    e->position.x += jitter(30);
    e->position.z += jitter(30);
    e->velocity.y = u() * 3 + 0.5f;
  }
  e->position.y += e->velocity.y;
  // The sideways jitter is added to the position itself, so the smoke wanders as it rises.
  e->position.x += jitter(10);
  e->position.z += jitter(10);
  if (p->timer++ > 16) {
    // Alpha is tested before it is lowered, so the smoke ends on the update after it reaches 0 and
    // does not wrap.
    if (alpha(e) == 0) return end(e);
    set_alpha(e, alpha(e) - 1u);
  }
}

void b19_debris(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxDebrisParams>(e);
  if (em17fx_phase(e) == 0) {
    // Kind 0xff keeps its pieces small, 47 to 78, where the others range from 48 to 175.
    const auto scale = uint16_t(p->sel == 0xff ? 47 + rnd(31) : 48 + rnd(127));
    look(e, {11, scale, 0x30808080, rnd(63), -20});
    spin(e);
    e->position.x += jitter(30);
    e->position.z += jitter(30);
    e->velocity.y = u() * 5 + 8 + (p->sel == 8 ? 3 : 0);
    p->gravity = u() * 0.8f + 0.3f;
    e->velocity.x = jitter(3);
    e->velocity.z = jitter(3);
  }
  integrate(e, -p->gravity);
  const int16_t old = p->timer++;
  // The first 11 updates skip the landing test, so a piece starting near the floor can rise clear
  // of it. land zeroes the timer on the bounce, which gives the second hop the same grace.
  if (old <= 10) return;
  land(e, p);
}

void b20_spray(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxB20Params>(e);
  if (em17fx_phase(e) == 0) {
    const uint32_t list = rnd(7);
    const auto scale = uint16_t(127 + rnd(0x4f));
    look(e, {list, scale, 0x30808080, rnd(63), -20});
    spin(e);
    e->position.x += jitter(30);
    e->position.z += jitter(30);
    // On the first update prev_position serves as the point to aim at. The direction is taken
    // after the jitter, so pieces from scattered starts still head for it.
    const Vec4 to{e->prev_position.x - e->position.x, e->prev_position.y - e->position.y,
                  e->prev_position.z - e->position.z, 0};
    const uint32_t angles = calc_vec_to_angles(to);
    const int32_t a = int32_t(rnd(1023));
    const int32_t b = int32_t(rnd(1023));
    // The packed result holds the x angle in its low half and the y angle in its high half. Only x
    // is scattered, by up to 1023 either way.
    e->angle_x = int16_t(int16_t(angles) + a - b);
    e->angle_y = int16_t(angles >> 16);
    e->velocity = along(AngleVec{e->angle_x, e->angle_y, e->angle_z}, u() * 5 + 5);
    p->fade = uint8_t(rnd(3) + 7);
  }
  e->position.x += e->velocity.x;
  e->position.y += e->velocity.y;
  e->position.z += e->velocity.z;
  e->scale = uint16_t(e->scale + 2);
  // Signed arithmetic lets the result fall below 0 without wrapping. Alpha 48 with fade 10 goes
  // 38, 28, 18 and ends on the fourth update.
  const int32_t a = int32_t(alpha(e)) - p->fade;
  if (a < 12) return end(e);
  set_alpha(e, uint32_t(a));
}

void b21_rising_smoke(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxB21Params>(e);
  // The timer is first the start delay and, once that has run down to 0, the age that starts the
  // fade.
  if (delayed(e, p->timer)) return;
  if (em17fx_phase(e) == 0) {
    const auto scale = uint16_t(304 + rnd(127));
    look(e, {3, scale, 0x30808080, rnd(31), -20});
    spin(e);
    p->grow = 8;
    e->velocity.x = jitter(2);
    e->velocity.z = jitter(2);
    e->velocity.y = u() * 5 + 1;
    p->accel = -0.038f;
  }
  // The cap is reached within the smoke's life: from scale 304 it takes 58 updates, while even the
  // faintest smoke lasts 69.
  e->scale = uint16_t(std::min(e->scale + p->grow, 767));
  e->rotation = uint16_t(e->rotation + 3);
  e->position.x += e->velocity.x;
  e->position.z += e->velocity.z;
  e->position.y += e->velocity.y;
  e->velocity.y += p->accel;
  if (p->timer++ > 20) {
    set_alpha(e, alpha(e) - 1u);
    if (alpha(e) == 0) end(e);
  }
}

void b22_debris(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxDebrisParams>(e);
  if (em17fx_phase(e) == 0) {
    const auto scale = uint16_t(31 + rnd(127));
    look(e, {11, scale, 0x30808080, rnd(63), -20});
    spin(e);
    // Kind 0 barely hops under a fixed light gravity; the others scatter twice as wide and jump
    // higher. Unlike b19, landing is tested from the first update.
    if (p->sel == 0) {
      e->position.x += jitter(30);
      e->position.z += jitter(30);
      e->velocity.y = u() * 0.8f;
      p->gravity = 0.18f;
    } else {
      e->position.x += jitter(60);
      e->position.z += jitter(60);
      e->velocity.y = (u() + 1) * 3;
      p->gravity = u() * 0.8f + 0.3f;
    }
    e->velocity.x = jitter(3);
    e->velocity.z = jitter(3);
  }
  integrate(e, -p->gravity);
  land(e, p);
}

void b28_debris(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxB28Params>(e);
  if (em17fx_phase(e) == 0) {
    const auto scale = uint16_t(63 + rnd(63));
    look(e, {11, scale, 0x7f222222, 0, 0});
    // Blend and flags come after look because set_look sets blend to 0. The flags are assigned,
    // not added, so earlier bits are dropped.
    e->blend = 1;
    e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    e->rotation = uint16_t(bits(8, 0xfff));
    p->floor_y = owner_y(e);
    e->velocity.y = u() * 5 + 4;
    p->gravity = u() * 0.8f + 0.3f;
    e->velocity.x = jitter(6);
    e->velocity.z = jitter(6);
  }
  integrate(e, -p->gravity);
  if (e->position.y >= p->floor_y) return;
  // The first crossing starts a hop and the next update found below the floor ends the piece. At 3
  // below the floor, a hop speed of 5 puts it 2 above and it carries on.
  if (em17fx_phase(e) == 1) {
    em17fx_phase(e) = 2;
    e->velocity.y = u() * 2 + 4;
    p->gravity = u() * 0.8f + 0.3f;
    spin(e);
  } else {
    end(e);
  }
}

void b29_falling_debris(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxB29Params>(e);
  if (delayed(e, p->timer)) return;
  if (em17fx_phase(e) == 0) {
    const auto scale = uint16_t(48 + rnd(0x4f));
    look(e, {11, scale, 0x3a283135, rnd(63), -20});
    e->blend = 1;
    spin(e);
    e->velocity.y = -1 - u() * 2;
    p->accel = -0.1f;
  }
  integrate(e, p->accel);
  // These are world heights, independent of the owner. Fading starts below 1300 at 8 per update:
  // alpha 58 runs out on the seventh such update, even if 1000 has not been reached.
  if (e->position.y < 1000) return end(e);
  if (e->position.y < 1300) {
    const int32_t a = int32_t(alpha(e)) - 8;
    if (a < 8) return end(e);
    set_alpha(e, uint32_t(a));
  }
}

void b30_falling_debris(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxB30Params>(e);
  if (delayed(e, p->timer)) return;
  if (em17fx_phase(e) == 0) {
    const auto scale = uint16_t(48 + rnd(63));
    look(e, {11, scale, 0x7f182125, 0, -20});
    e->blend = 1;
    e->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    spin(e);
    e->position.x += (0.5f - u()) * 30;
    e->position.z += (0.5f - u()) * 30;
    e->velocity.y = u() * 8 + (p->sel == 0 ? 15 : 10);
    e->velocity.x = (0.5f - u()) * 5;
    e->velocity.z = (0.5f - u()) * 5;
    p->accel = -0.7f;
  }
  integrate(e, p->accel);
  // The area is looked up on each update, and its code decides at which world height the debris is
  // slowed.
  const float floor = area_current_code() == kAreaArena ? 1000.0f : 500.0f;
  if (e->position.y >= floor) return;
  switch (em17fx_phase(e)) {
    case 1:
      // A piece launched from below the floor is left alone until it starts to fall, so its way up
      // does not count as a landing.
      if (e->velocity.y >= 0) return;
      [[fallthrough]];
    case 2:
      // Speed is halved but not reversed, so the piece sinks through the floor. A fall speed of 20
      // becomes 10, then with gravity 10.7 becomes 5.35, and the third update below the floor ends
      // it.
      em17fx_phase(e) = uint8_t(em17fx_phase(e) + 1);
      e->velocity.x *= 0.5f;
      e->velocity.y *= 0.5f;
      e->velocity.z *= 0.5f;
      spin(e);
      return;
    default:
      end(e);
  }
}

}  // namespace em17fx
