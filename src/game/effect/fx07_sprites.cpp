// The sprite 90 units ahead of an object's joint 0 with its second (kind 18), the particle streak
// that follows an object (kind 20), and the spawner of the part-bound emitters.
#include <cmath>

#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_common.h"
#include "game/effect/particle_pool.h"

namespace fx07 {
namespace {

constexpr uint16_t kGone = kEffectFamilyMark;
constexpr uint8_t kSecond = 0x80;
constexpr float kStreakStep = 0.08f;
constexpr float kFactorUnit = 10000.0f;  // the size factor kept in the particle's hold word

int32_t streak_particle(ParticleEntry* p) {
  auto* s = reinterpret_cast<SpriteParticle*>(p);
  const float f = float(p->hold) / kFactorUnit - kStreakStep;
  if (f <= 0) return 0;
  p->hold = uint16_t(f * kFactorUnit);
  s->colour = (s->colour & 0xffffff) | uint32_t(f * 31) << 24;
  s->scale = uint16_t(32 * f);
  return 1;
}

void streak_particles(EffectInstance* e, Rand& rand) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  const float d = length(minus(e->position, e->prev_position));
  // One particle for up to 5 units of travel, more beyond that: a move of 22 gives 1 + 4 = 5,
  // placed 0, 1/5, 2/5, 3/5 and 4/5 of the way back to the previous position.
  const uint32_t n = d <= 5 ? 1 : 1 + uint32_t(0.2f * d);
  for (uint32_t i = 0; i < n; ++i) {
    ParticleEntry* p = particle_alloc(pool);
    if (!p) return;
    auto* s = reinterpret_cast<SpriteParticle*>(p);
    EffectFrameRecord* f = effect_frame_list_find(e, 5);
    if (f) s->frame = f;
    s->turned = 0;
    s->blend = e->blend;
    s->palette = e->palette;
    // Particles further back start as if part of an update older, which keeps the fade even along
    // the streak: with n = 5 the last one starts at 1 - 0.08 * 4/5 = 0.936.
    const float factor = i == 0 ? 1.0f : 1 - kStreakStep * float(i) / float(n);
    p->hold = uint16_t(factor * kFactorUnit);
    s->colour = 0x202020u | uint32_t(factor * 31) << 24;
    s->scale = 32;
    s->rotation = uint16_t(rand.next() & 0xfff);
    s->position = i == 0 ? e->position
                         : plus(e->position,
                                scaled(minus(e->prev_position, e->position), float(i) / float(n)));
  }
}

}  // namespace

void sprite_ahead(EffectInstance* e) {
  Fx07CarrierView o;
  bool present = fx07_carrier(object(e->owner2), &o);
  if (present && (o.obj_flags & kRemoving)) {
    e->owner2.addr = 0;
    present = false;
  }
  Params& p = params(e);
  Rand rand = main_rand();
  if (e->state[0] == 0) {
    e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    e->colour = 0x3f48589f;
    e->scale = uint16_t((rand.next() & 31) | 0xa0);
    e->depth_bias = -10;
    e->palette = 1;
    e->draw_kind = 0;
    // Not a speed here: it is the point in joint 0's space that is put through the joint matrix on
    // each following update.
    e->velocity = Vec4{0, 0, 90, 1};
    if (p.row & kSecond) {
      take_list(e, 3, 8 + (rand.next() & 3));
      e->rotation = 1;
    } else {
      take_list(e, 2, 8 + (rand.next() & 3));
      e->rotation = 0;
      // The first sprite makes its partner with the same id; the kSecond bit in row sends the
      // partner down the other branch, so it does not create another in turn.
      if (EffectInstance* s = effect_create(e->id, e->category)) {
        s->owner2 = e->owner2;
        params(s).row = uint8_t(p.row | kSecond);
      }
    }
    e->state[0] = 1;
  }
  if (e->state[0] == 2) return;  // playing its list out
  const Mat4* j0 = present ? joint(o.model, 0) : nullptr;
  // Without a carrier or its joint 0 the sprite changes to list 9 and state 2, where it stays at
  // its last position and its visible flag is no longer updated.
  if (!j0) {
    take_list(e, 9, rand.next() & 3);
    e->state[0] = 2;
    return;
  }
  e->position = apply(*j0, e->velocity);
  if (model_shown(o.model) && (o.obj_flags & kShown))
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
}

void streak(EffectInstance* e) {
  Fx07CarrierView o;
  bool present = e->owner2.addr && fx07_carrier(object(e->owner2), &o);
  if (present && (o.obj_flags & kRemoving)) {
    kill(e);
    return;
  }
  // Letting go differs from the removal above: the owner handle is dropped, but the instance lives
  // on until its particles have aged out.
  if (present && o.work_byte86 == 0) {
    e->owner2.addr = 0;
    present = false;
  }
  if (e->state[0] == 0) {
    if (!particle_pool_create(e, 6, 256)) {
      kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->depth_bias = -20;
    if (present) e->position = e->prev_position = o.position;
    e->state[0] = 1;
  }
  Rand rand = main_rand();
  if (present) {
    e->prev_position = e->position;
    e->position = o.position;
    e->position.w = 1;
    streak_particles(e, rand);
  } else {
    e->flags |= kGone;
    e->state[0] = 2;
  }
  const int32_t left = particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), streak_particle);
  // An empty pool alone does not end the streak; kGone must also say that no more particles will
  // be added.
  if (left == 0 && (e->flags & kGone)) kill(e);
}

}  // namespace fx07

EffectInstance* fx07_spawn_part_effect(GameObject* part, uint8_t type) {
  struct Emitter {
    uint8_t kind, bank;
    uint32_t category;
  };
  static constexpr Emitter kTypes[7] = {{12, 3, 0x10200}, {13, 2, 0x10200},   {14, 5, 0x10200},
                                        {15, 5, 0x10200}, {16, 3, 0x1000200}, {18, 3, 0x40200},
                                        {20, 2, 0x10200}};
  Fx07CarrierView o;
  // The type comes from weapon data unchecked.
  if (type > 6 || !fx07_carrier(part, &o)) return nullptr;
  const Emitter& t = kTypes[type];
  auto make = [&](uint8_t kind, uint8_t bank) {
    EffectInstance* e = effect_create(fx07::id(kind, bank, 0), t.category);
    if (!e) return e;
    e->owner2 = part;
    // Kind 18 comes from type 5, which leaves kSecond clear, so that instance acts as the first of
    // its pair.
    fx07::params(e).row = type;
    if (kind >= 12 && kind <= 17) fx07::emitter_points(e);
    return e;
  };
  EffectInstance* last = make(t.kind, t.bank);
  // Types 0 to 3 get a kind 17 emitter as well. The caller receives that one if it could be made,
  // otherwise the first, and null when both fail.
  if (type <= 3) {
    if (EffectInstance* k17 = make(17, 2)) last = k17;
  }
  return last;
}
