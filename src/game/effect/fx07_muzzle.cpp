// The muzzle burst (kind 2): a leader that throws 32 sparks in a cone at the muzzle and lays four
// smoke puffs a frame along the barrel for 20 frames; the sparks and puffs are its children.
#include "base/calc.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_common.h"
#include "game/effect/fx07_gun.h"

namespace {

using namespace fx07;

constexpr uint8_t kLeader = 0, kChild = 1;
constexpr uint16_t kChildFlags =
    kEffectVisible | kEffectMove | kEffectFirstMove | kEffectBaseMotion;
constexpr uint8_t kSparks = 32;
constexpr uint8_t kSmokePerFrame = 4;
constexpr int16_t kSmokeFrames = 20;

EffectInstance* child(const EffectInstance* leader, const Vec4& at, uint32_t colour) {
  EffectInstance* c = effect_create(id(2, 2, 0), leader->category);
  if (!c) return nullptr;
  GunParams& g = gun(c);
  g.member = kChild;
  g.row = gun(const_cast<EffectInstance*>(leader)).row;
  c->flags = kChildFlags;
  take_list(c, 5);
  c->position = at;
  c->colour = colour;
  c->blend = 1;
  c->draw_kind = 1;
  return c;
}

// What sparks and puffs share: size, spin and their steps.
void common(EffectInstance* c, Rand& rand, uint32_t alpha_mask) {
  GunParams& g = gun(c);
  c->scale = uint16_t((rand.next() & 15) + 8);
  c->rotation = uint16_t(rand.next() & 0xfff);
  set_alpha(c, alpha(c) + (rand.next() & alpha_mask));
  const bool negative = rand.next() & 1;
  const int16_t size = int16_t(8 + (rand.next() & 63));
  g.spin_step = negative ? int16_t(-size) : size;
}

void spark(EffectInstance* c, const Vec4& dir, Rand& rand) {
  GunParams& g = gun(c);
  common(c, rand, 3);
  g.alpha_step = uint8_t((rand.next() & 1) | 2);
  g.scale_step = uint16_t((rand.next() & 7) | 16);
  c->velocity = scaled(dir, 8 * rand.r() + 3);
  c->velocity.w = 0;
  c->acceleration = scaled(c->velocity, -0.03f - 0.02f * rand.r());
  c->acceleration.w = 0;
  c->position = plus(c->position, c->velocity);
}

void smoke(EffectInstance* c, int16_t yaw, Rand& rand) {
  GunParams& g = gun(c);
  common(c, rand, 7);
  g.alpha_step = uint8_t((rand.next() & 1) + 1);
  g.scale_step = uint16_t((rand.next() & 1) + 1);
  const Vec4 v{0, 0.5f * rand.r() + 1, 0.4f * rand.r() + 0.8f, 0};
  c->velocity = turn_y(v, yaw - int32_t(rand.next() & 511) + 256);
  for (float* axis : {&c->position.x, &c->position.y, &c->position.z})
    *axis += (rand.r() - 0.5f) * 0.8f;
}

void leader_start(EffectInstance* e, const Fx07PartView& part) {
  GunParams& g = gun(e);
  Rand rand = main_rand();
  const Mat4* j = joint(part.model, 0);
  Vec4 p0, d0, p1, d1;
  if (!j || !part_pair(g.row, 0, &p0, &d0) || !part_pair(g.row, 1, &p1, &d1)) {
    kill(e);
    return;
  }
  const Vec4 a = apply(*j, p0), d = turn(*j, d0);
  Mat4 m;
  calc_matrix_vec_to_vec(m, Vec4{0, 1, 0, 0}, d);
  int32_t spread;
  uint32_t colour;
  if (g.row == 3) {
    colour = 0x20303030;
    spread = 512 + int32_t(rand.next() & 511);
  } else {
    colour = 0x18303030;
    spread = 768 + int32_t(rand.next() & 255);
  }
  for (uint8_t i = 0; i < kSparks; ++i) {
    Mat4 r;
    calc_rot_matrix_zxy(r, AngleVec{int16_t(-spread), int16_t(i * 128 + (rand.next() & 127)), 0});
    const Vec4 dir = turn(m, turn(r, Vec4{0, 0, 1, 0}));
    if (EffectInstance* c = child(e, a, colour)) spark(c, dir, rand);
  }
  const uint32_t angles = calc_vec_to_angles(d);
  if (g.row == 3) {
    const uint32_t count = (rand.next() & 3) | 8;
    fx00_spawn_burst(a, Vec4{0, -0.34f, 0, 0}, e->category, 0x7f3080ff,
                     count | 1u << 8 | 1u << 16 | 6u << 24, 0x01ff01ff, angles, 0x01000000, 7.0f,
                     0);
  }
  e->position = e->prev_position = apply(*j, p1);
  const uint32_t barrel = calc_vec_to_angles(turn(*j, d1));
  e->angle_x = int16_t(barrel & 0xfff);
  e->angle_y = int16_t(barrel >> 16 & 0xfff);
  e->colour = colour;
  g.life = kSmokeFrames;
  e->state[0] = 1;
}

void leader_smoke(EffectInstance* e, const Fx07PartView& part) {
  GunParams& g = gun(e);
  Vec4 p1, d1;
  const Mat4* j = joint(part.model, 0);
  if (!j || !part_pair(g.row, 1, &p1, &d1)) {
    kill(e);
    return;
  }
  e->prev_position = e->position;
  e->position = apply(*j, p1);
  Rand rand = main_rand();
  for (uint8_t i = 0; i < kSmokePerFrame; ++i) {
    const float f = float(i) / kSmokePerFrame;
    const Vec4 at = plus(scaled(e->position, 1 - f), scaled(e->prev_position, f));
    if (EffectInstance* c = child(e, Vec4{at.x, at.y, at.z, 1}, 0x20303030))
      smoke(c, e->angle_y, rand);
  }
  if (--g.life <= 0) kill(e);
}

void child_step(EffectInstance* e) {
  GunParams& g = gun(e);
  if (e->state[0] == 0) {
    e->state[0] = 1;
    return;
  }
  if (alpha(e) <= g.alpha_step) {
    kill(e);
    return;
  }
  set_alpha(e, alpha(e) - g.alpha_step);
  e->scale = uint16_t(e->scale + g.scale_step);
  e->rotation = uint16_t((e->rotation + g.spin_step) & 0xfff);
}

}  // namespace

namespace fx07 {

void muzzle_burst(EffectInstance* e) {
  if (gun(e).member != kLeader) {
    child_step(e);
    return;
  }
  Fx07PartView part;
  Fx07CarrierView carrier;
  if (!part_and_carrier(e, &part, &carrier)) {
    kill(e);
    return;
  }
  if (e->state[0] == 0)
    leader_start(e, part);
  else
    leader_smoke(e, part);
}

}  // namespace fx07
