// The enemy dissolve of family 9: it sweeps the enemy's joints with emitters, switches the enemy's
// texture bank part-way and then releases particles from random joints that sink to a floor line
// below the enemy.
#include "base/calc.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/fx09_fields.h"
#include "game/effect/joint_position.h"
#include "game/effect/particle_pool.h"

namespace fx09 {
namespace {

// Runs the dissolve as one parent effect that owns a particle pool. In the sweep phase it raises a
// height and makes a child emitter at each joint reached; once the joints are done and the texture
// bank has switched, it tries to release one particle a step. The owner is looked up again on each
// step. When it is gone or its joint effect has ended, the parent releases nothing more, lets the
// remaining particles run out and then kills itself.
constexpr uint8_t kPoolType = 5;
constexpr uint8_t kParticlesPerJoint = 5;
constexpr uint8_t kBankEmitter = 2;
constexpr uint32_t kDissolvedBank = 1;
constexpr uint8_t kBankCountdown = 10;
constexpr uint16_t kChildLife = 16, kLeastChildLife = 9;
constexpr float kSweepRise = 30.0f;
constexpr float kFloorLine = 30.0f;
constexpr uint32_t kParticleList = 3;
constexpr uint32_t kParticleColour = 0x30101010;
constexpr uint8_t kSettleSteps = 3;
constexpr uint8_t kPhaseSweep = 0, kPhaseRelease = 1;
constexpr uint8_t kStateOwnerless = 2;
constexpr uint32_t kFirstList = 0;

// The pool entry of a dissolve particle: the sprite, then its motion.
struct SinkingParticle {
  SpriteParticle sprite;
  Vec4 velocity;
  Vec4 acceleration;
};
static_assert(sizeof(SinkingParticle) == 80);

// Names the shared header fields for what a sinking particle keeps in them. It holds a bare
// pointer and owns nothing, so it is good only while the pool entry stays allocated.
struct Spark {
  SinkingParticle* p;
  uint8_t& top() const { return p->sprite.head.life_max; }
  uint8_t& step() const { return p->sprite.head.fade_in_step; }
  uint8_t& phase() const { return p->sprite.head.life_state; }
  uint16_t& hold() const { return p->sprite.head.hold; }
  uint8_t& grow() const { return p->sprite.head.family_byte; }
  int16_t spin_step() const { return int16_t(p->sprite.head.family_word); }
  void set_spin_step(int32_t v) const { p->sprite.head.family_word = uint16_t(int16_t(v)); }
  uint8_t& settle() const { return p->sprite.pad17; }  // 0 above the line, then 1-4
  uint8_t alpha() const { return uint8_t(p->sprite.colour >> 24); }
  void set_alpha(uint32_t a) const {
    p->sprite.colour = (p->sprite.colour & 0x00ffffffu) | (a & 0xffu) << 24;
  }
};

uint8_t at_least_one(uint32_t v) { return uint8_t(v ? v : 1); }

ParticlePool* pool_of(const EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  return pool && pool->type == kPoolType ? pool : nullptr;
}

void make_emitter(EffectInstance* parent, uint32_t spec, const Vec4& at) {
  EffectInstance* c = create(kEmitter, kBankEmitter, parent->category);
  if (!c) return;
  const JointFields f{c};
  c->owner = parent->owner;
  c->position = at;
  // The child takes the parent's life as it stands now. The parent lowers it while the sweep
  // climbs, so joints reached later get shorter-lived emitters.
  f.set_life(JointFields{parent}.life());
  f.set_spec(spec);
  f.set_size(int16_t(spec >> 16));
}

void release(EffectInstance* e, const FxObjectView& owner) {
  ParticlePool* pool = pool_of(e);
  const uint32_t count = owner.joint_point_count;
  if (!pool || count == 0) return;
  const uint32_t r = draw();
  const uint32_t half = count / 2 ? count / 2 : 1;
  // Particles come from the first half of the joint list, entries 0 to 9 for 20 joints. The
  // minimum of 1 in half avoids a division by zero when there is a single joint.
  const uint32_t i = ((r >> 8) % half) % count;
  uint8_t entry = 0;
  uint32_t spec = 0;
  if (!fx_joint_list_byte(owner, kFirstList, i, &entry) || entry >= count ||
      !fx_joint_spec(owner, entry, &spec))
    return;
  auto* p = reinterpret_cast<SinkingParticle*>(particle_alloc(pool));
  if (!p) return;
  const Spark s{p};
  p->sprite.position = spec_position(e, spec);
  p->sprite.frame = emu::cptr<EffectFrameRecord>(effect_frame_record(e, kParticleList, 0));
  p->sprite.turned = 1;
  p->sprite.blend = e->blend;
  p->sprite.palette = e->palette;
  s.top() = uint8_t(kParticleColour >> 24);
  // The alpha starts at 0 and climbs by 48 / 8 = 6 a step.
  p->sprite.colour = kParticleColour & 0x00ffffffu;
  s.phase() = kParticleFadeIn;
  s.step() = at_least_one(s.top() / 8u);
  p->sprite.scale = uint16_t(64 + bits(r, 11, 31));
  p->sprite.rotation = uint16_t(bits(r, 14, 1023));
  s.hold() = uint16_t(48 + bits(r, 17, 15));
  s.grow() = uint8_t(4 + bits(r, 8, 1));
  const uint32_t x = draw();
  const int32_t turn = 4 + int32_t(bits(x, 14, 3));
  s.set_spin_step(bits(x, 8, 1) ? turn : -turn);
  s.settle() = 0;
  const float h = 0.5f + 0.5f * fraction(draw());
  const int32_t a = int32_t(bits(x, 17, 4095));
  p->velocity = Vec4{h * calc_sin(a), -0.5f - 0.5f * fraction(draw()), h * calc_cos(a), 0};
  p->acceleration =
      Vec4{-0.001f * p->velocity.x, -0.001f * p->velocity.y, -0.001f * p->velocity.z, 0};
}

// The owner's sweep and bank switch, then the release.
void owned_step(EffectInstance* e, const FxObjectView& owner) {
  JointFields f{e};
  if (f.fade() == kPhaseSweep) {
    // Counting down from 10, the bank switches on the tenth step of this phase, even if the sweep
    // has already run out of joints.
    if (!f.switched() && f.top() > 0 && --f.top() == 0) {
      model_palette_bank_set_all(fx_object_at(e->owner.addr), kDissolvedBank);
      f.switched() = 1;
    }
    if (f.done() < sweep_target(owner)) {
      sweep(e, owner, make_emitter);
      f.set_height(f.height() + kSweepRise);
      // The life falls from 16 to 8: at 9 it still drops once, and at 8 the test fails.
      if (f.life() >= kLeastChildLife) f.set_life(uint16_t(f.life() - 1));
    } else if (f.switched()) {
      f.fade() = kPhaseRelease;
    }
    return;
  }
  release(e, owner);
}

}  // namespace

}  // namespace fx09

using fx09::SinkingParticle;

int32_t fx09_spark_step(ParticleEntry* entry, float floor_y) {
  auto* p = reinterpret_cast<SinkingParticle*>(entry);
  const fx09::Spark s{p};
  switch (s.phase()) {
    case kParticleFadeIn: {
      const uint32_t a = s.alpha() + s.step();
      // At 6 a step the alpha reaches 42 after seven steps; the eighth sets it to 48 and makes the
      // fade-out step 3.
      if (a < s.top()) {
        s.set_alpha(a);
        break;
      }
      s.set_alpha(s.top());
      s.step() = fx09::at_least_one(s.top() / 16u);
      s.phase() = s.hold() ? kParticleHold : kParticleFadeOut;
      break;
    }
    case kParticleHold:
      if (s.hold() == 0 || --s.hold() == 0) s.phase() = kParticleFadeOut;
      break;
    default:
      // Returning 0 tells the caller to free the entry. From 48 the alpha reaches 3 in fifteen
      // steps, and the sixteenth ends the particle.
      if (s.step() >= s.alpha()) return 0;
      s.set_alpha(s.alpha() - s.step());
      break;
  }
  p->sprite.scale = uint16_t(p->sprite.scale + s.grow());
  // The mask wraps the turn both ways: 2 with a step of -5 becomes 4093.
  p->sprite.rotation = uint16_t((p->sprite.rotation + s.spin_step()) & 0xfff);
  Vec4& pos = p->sprite.position;
  pos.x += p->velocity.x;
  pos.y += p->velocity.y;
  pos.z += p->velocity.z;
  p->velocity.x += p->acceleration.x;
  p->velocity.y += p->acceleration.y;
  p->velocity.z += p->acceleration.z;
  if (s.settle() == 0 && pos.y <= floor_y + fx09::kFloorLine) {
    p->acceleration.y = 0;
    s.settle() = 1;
  }
  if (s.settle() >= 1 && s.settle() <= fx09::kSettleSteps) {
    // Beginning in the step that crosses the line, the fall is halved three times and then
    // stopped, so -0.8 goes to -0.4, -0.2, -0.1 and 0. Sideways motion carries on.
    p->velocity.y *= 0.5f;
    ++s.settle();
  } else if (s.settle() > fx09::kSettleSteps) {
    p->velocity.y = 0;
  }
  return 1;
}

namespace fx09 {

void dissolve_step(EffectInstance* e) {
  JointFields f{e};
  FxObjectView owner;
  const bool seen = fx_object(fx_object_at(e->owner.addr), &owner);
  if (e->owner &&
      (!seen || (owner.flags & kFxObjectGoing) || !(owner.flags & kFxJointEffectRunning)))
    e->owner = nullptr;
  if (e->state[0] == 0) {
    // The owner is tested first because its view gives the pool size: 20 joints ask for 100
    // entries.
    if (!e->owner || !particle_pool_create(
                         e, kPoolType, uint16_t(owner.joint_point_count * kParticlesPerJoint))) {
      kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->depth_bias = -30;
    f.set_life(kChildLife);
    f.set_mask(0);
    f.done() = 0;
    f.set_height(owner.position.y);
    // This height is taken once at the start and serves as the particles' floor even if the enemy
    // moves later.
    e->position.y = owner.position.y;
    request_sound(e, owner);
    e->state[0] = 1;
    f.fade() = kPhaseSweep;
    f.top() = kBankCountdown;
  }
  if (e->owner) {
    owned_step(e, owner);
  } else if (!(e->flags & kEffectFamilyMark)) {
    e->flags |= kEffectFamilyMark;
    e->state[0] = kStateOwnerless;
  }
  ParticlePool* pool = pool_of(e);
  if (!pool) return;
  uint32_t live = 0;
  // An index of count or more ends the list, and n limits the walk to count entries even if the
  // links ran in a circle.
  for (uint16_t i = pool->active_head, n = 0; i < pool->count && n < pool->count; ++n) {
    ParticleEntry* p = particle_entry(pool, i);
    if (fx09_spark_step(p, e->position.y)) {
      ++live;
      i = p->next;
    } else {
      i = particle_free(pool, p);
    }
  }
  // An empty pool alone does not end the effect, since the sweep phase releases no particles; the
  // mark shows that the owner is gone.
  if (live == 0 && (e->flags & kEffectFamilyMark)) kill(e);
}

}  // namespace fx09
