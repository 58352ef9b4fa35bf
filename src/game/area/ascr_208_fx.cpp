// The updates of area 0x208's own effects. Each ends itself (kill flag) when its owner is dead
// or its time is up. Parameter bytes: halfword 2 a joint or a lifetime, halfword 4 a lifetime,
// bytes 6 and 7 a row and a frame count; the state bytes are the update's own.
#include <cmath>
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_208.h"
#include "game/area/ascr_fx_lists.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

constexpr uint16_t kOwnerGone = 0x08 | 0x10;  // dead or ending
constexpr uint32_t kCategory = 2;
constexpr uint8_t kPoolType = 4;
// A pool holds at most 64 particles; while it is full, emitters skip new ones.
constexpr uint16_t kPoolSize = 64;

uint16_t get16(const EffectInstance* e, uint32_t at) {
  uint16_t v;
  std::memcpy(&v, e->parameters + at, 2);
  return v;
}
void put16(EffectInstance* e, uint32_t at, uint16_t v) { std::memcpy(e->parameters + at, &v, 2); }

// The id's top byte: 0x02ff0002 gives 2, a burst.
uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
// Each draw advances a generator shared through g_System, so adding, removing or reordering draws
// changes the numbers that later users get.
uint32_t rand_b() { return frand_step(g_System.fast_random[1]); }
uint32_t rand_a() { return frand_step(g_System.fast_random[0]); }

// The validity test comes before the flags are read, so a stale owner is turned away first. Null
// means that the effect must finish.
GameObject* live_owner(const EffectInstance* e) {
  GameObject* o = e->owner.get();
  return o && obj_is_valid(o) && !(o->flags & kOwnerGone) ? o : nullptr;
}

// Only marks the effect for removal; the caller still has to return by itself.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

ParticlePool* pool_of(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }

// Velocity and a spare word in the sixteen family bytes behind each sprite particle.
struct PoolParticle {
  SpriteParticle sprite;
  Vec4 velocity;
};
// With a 16-byte velocity this leaves 48 bytes for the sprite part. A field added to either one
// would break the layout that particle() relies on.
static_assert(sizeof(PoolParticle) == 64);

// Valid only because the entry lies at the very start of each pool particle.
PoolParticle* particle(ParticleEntry* entry) { return reinterpret_cast<PoolParticle*>(entry); }

// ---- kind 0: sparks hopping along the owner's joints ----
enum : uint32_t { kSparkStarted, kSparkDelay, kSparkStep, kSparkJoint };

// ---- kind 1: a flickering spark on one joint ----
enum : uint32_t { kFlickStarted, kFlickList, kFlickWait, kFlickLife };

// Gives the spark a new look: scale 96 to 351, any 12-bit rotation and a new offset. The velocity
// field holds that offset from the joint, not a movement; ascr_208_particles_a adds it to the
// joint's position on each update.
void flick_draw_new(EffectInstance* e) {
  e->frame = ascr_fx_frame_list(e, e->state[kFlickList] ? 6 : 5);
  if (e->frame) e->frames_left = e->frame->duration;
  e->scale = uint16_t(96 + (rand_b() & 0xff));
  e->rotation = uint16_t(rand_b() & 0xfff);
  // The remainder 0 to 10 is made signed before 5 is taken off, giving -5 to 5; unsigned
  // arithmetic would wrap below zero.
  for (float* axis : {&e->velocity.x, &e->velocity.y, &e->velocity.z})
    *axis = float(int32_t(rand_b() % 11) - 5);
}

// ---- kind 2: glows in front of a joint ----
enum : uint32_t { kBurstFramesDone };

// ---- kind 4: a smoke pool on one joint ----
enum : uint32_t { kPoolStarted, kPoolOdd };

// Moves each smoke particle, lets it hold, then fades it by one alpha a step and frees it. A
// non-zero state[3] cuts every hold short, so the pool empties after its owner is gone.
void pool_step_c(EffectInstance* e, ParticlePool* pool) {
  const bool ending = e->state[3] != 0;
  uint16_t i = pool->active_head;
  while (i != kParticleNone) {
    ParticleEntry* entry = particle_entry(pool, i);
    PoolParticle* p = particle(entry);
    // Taken before the particle can be freed; after a free, the follower that particle_free
    // returns replaces it.
    uint16_t next = entry->next;
    p->sprite.scale = uint16_t(p->sprite.scale + entry->family_word);
    p->sprite.position.x += p->velocity.x;
    p->sprite.position.y += p->velocity.y;
    p->sprite.position.z += p->velocity.z;
    p->velocity.x += g_EffectManager.base_acceleration.x;
    p->velocity.y += g_EffectManager.base_acceleration.y;
    p->velocity.z += g_EffectManager.base_acceleration.z;
    if (ending) entry->hold = 0;
    if (entry->hold > 0) {
      --entry->hold;
    } else {
      // A particle that starts to fade at alpha 32 reaches 1 after 31 steps and is freed there.
      // The mask keeps the colour's lower three bytes unchanged.
      uint32_t alpha = p->sprite.colour >> 24;
      if (alpha > 0) --alpha;
      p->sprite.colour = (p->sprite.colour & 0xffffffu) | alpha << 24;
      if (alpha <= 1) next = particle_free(pool, entry);
    }
    i = next;
  }
}

// ---- the ring of E208A_EFFECT_CONTROL ----
enum : uint32_t { kRingStarted, kRingOdd, kRingDetached };
// Shares family_byte with the number of the ring point, 0 to 3, which keeps the low bits.
constexpr uint8_t kRingSplashed = 0x80;
constexpr float kSplashHeight = 25.0f;

struct RingPoint {
  uint32_t joint;
  Vec4 offset;
};
// Offsets in the joint's own frame, so the points turn with the owner. Joints 10 and 19 use
// mirrored x values.
constexpr RingPoint kRingPoints[4] = {{10, {-117, 0, 0, 1}}, {10, {-58, 6, 0, 1}},
                                      {19, {117, 0, 0, 1}},  {19, {58, 6, 0, 1}}};

// Null covers a missing object, model or joint table and a joint past the count; both callers then
// fall back on the object's position.
const Mat4* joint_matrix(const GameObject* o, uint32_t joint) {
  const Model* m = o ? o->model.get() : nullptr;
  if (!m || !m->joints || joint >= m->joint_count) return nullptr;
  return emu::to_ptr<const Mat4>(m->joints) + joint;
}

// Each row of the matrix is scaled by one component and row 3 is added: (-117, 0, 0) gives row 3
// minus 117 times row 0. The object must not be null, since the fallback reads it.
Vec4 in_joint_frame(const GameObject* o, uint32_t joint, const Vec4& v) {
  const Mat4* m = joint_matrix(o, joint);
  if (!m) return o->position;
  Vec4 out;
  for (int c = 0; c < 3; ++c)
    (&out.x)[c] = (&m->row[0].x)[c] * v.x + (&m->row[1].x)[c] * v.y + (&m->row[2].x)[c] * v.z +
                  (&m->row[3].x)[c];
  out.w = 1.0f;
  return out;
}

// Runs each particle through fade-in, hold and fade-out while it falls, and turns the fall into a
// sideways splash near the owner's height.
void ring_step(EffectInstance* e, ParticlePool* pool) {
  const bool ending = e->state[kRingDetached] != 0;
  uint16_t i = pool->active_head;
  while (i != kParticleNone) {
    ParticleEntry* entry = particle_entry(pool, i);
    PoolParticle* p = particle(entry);
    uint16_t next = entry->next;
    int32_t alpha = int32_t(p->sprite.colour >> 24);
    // Once the ring is detached, a particle in any other state goes straight to fading, so the
    // pool can run empty.
    if (ending && entry->life_state != kParticleFadeOut) entry->life_state = kParticleFadeOut;
    bool spent = false;
    switch (entry->life_state) {
      case kParticleFadeIn:
        // From alpha 0 this takes eight steps: 16, 32 and so on to 112, then 127 in place of 128.
        alpha = alpha + 16 >= 127 ? 127 : alpha + 16;
        if (alpha == 127) entry->life_state = kParticleHold;
        break;
      case kParticleHold:
        if (entry->hold > 0)
          --entry->hold;
        else
          entry->life_state = kParticleFadeOut;
        break;
      default:
        // From 127 the seventh step gives 15, which is at or below 16, so the particle is freed in
        // that step.
        alpha -= 16;
        spent = alpha <= 16;
        break;
    }
    p->sprite.position.x += p->velocity.x;
    p->sprite.position.y += p->velocity.y;
    p->sprite.position.z += p->velocity.z;
    // Particles that have splashed skip both the pull and the height test, so each one splashes
    // once.
    if (!(entry->family_byte & kRingSplashed)) {
      p->velocity.y += 0.3f;
      if (p->sprite.position.y <= e->position.y + kSplashHeight) {
        const float a = float(rand_a() & 0xfff) * (6.28318530718f / 4096.0f);
        const float vy = p->velocity.y;
        // The fall speed becomes a level speed twice as large in a random direction: -15 gives 30.
        // It takes effect from the next step, because the position has already moved in this one.
        p->velocity = Vec4{2 * vy * std::sin(a), 0, 2 * vy * std::cos(a), 0};
        entry->family_byte |= kRingSplashed;
        entry->life_state = kParticleFadeOut;
      }
    }
    p->sprite.scale = uint16_t(p->sprite.scale + entry->family_word);
    p->sprite.rotation = uint16_t((p->sprite.rotation + 16) & 0xfff);
    if (spent) {
      next = particle_free(pool, entry);
    } else {
      p->sprite.colour = (p->sprite.colour & 0xffffffu) | uint32_t(alpha < 0 ? 0 : alpha) << 24;
    }
    i = next;
  }
}

uint32_t live_particles(ParticlePool* pool) {
  uint32_t n = 0;
  for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) ++n;
  return n;
}

}  // namespace

// Row 3 is the translation; its w is set to 1 to make it a point. A null object gives the origin.
Vec4 ascr_208_joint_position(const GameObject* o, uint32_t joint) {
  const Mat4* m = joint_matrix(o, joint);
  if (!m) return o ? o->position : Vec4{0, 0, 0, 1};
  Vec4 p = m->row[3];
  p.w = 1.0f;
  return p;
}

// The ring's id also has 0 in its top byte, so this dispatch would run it as joint sparks. That is
// why the controller gives the ring ascr_208_ring_update directly.
void ascr_208_fx_update(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0:
      return ascr_208_joint_sparks(e);
    case 1:
      return ascr_208_particles_a(e);
    case 2:
      return ascr_208_burst(e);
    case 4:
      return ascr_208_particles_c(e);
    default:
      end(e);  // no kind the area makes
      return;
  }
}

// The hop takes r % (d / 2): an owner of fewer than two joints would divide by zero, so one
// joint keeps the sparks on joint 0 and an owner without joints gets none.
void ascr_208_joint_sparks(EffectInstance* e) {
  GameObject* owner = live_owner(e);
  if (!owner) return end(e);
  if (!e->state[kSparkStarted]) {
    e->state[kSparkStarted] = 1;
    const Model* m = owner->model.get();
    // Halfwords 8 and 10 are working copies, taken once: the joint count and the remaining life.
    // Halfword 4 keeps the original lifetime.
    put16(e, 8, m ? m->joint_count : 0);
    put16(e, 10, get16(e, 4));
  }
  const uint16_t life = get16(e, 10);
  if (life == 0) return end(e);
  // Counted before the delay test, so the waiting updates use up life too.
  put16(e, 10, uint16_t(life - 1));
  if (e->state[kSparkDelay]) {
    --e->state[kSparkDelay];
    return;
  }
  const uint32_t d = get16(e, 8);
  if (d == 0) return;
  const uint32_t r = rand_b();
  uint32_t joint = 0;
  // The hop is d/2 to d-1 joints, so with up to 256 joints it never lands on the joint it left.
  // With 20 joints, from joint 13 and r % 10 = 4: (10 + 4 + 13) % 20 = 7.
  if (d >= 2) joint = (d / 2 + r % (d / 2) + e->state[kSparkJoint]) % d;
  e->state[kSparkJoint] = uint8_t(joint);
  if (EffectInstance* s = effect_create(kAscr208SparkId, kCategory)) {
    s->owner = owner;
    s->update = effect_routine_id(ascr_208_fx_update);
    put16(s, 2, uint16_t(joint));
    s->position = s->prev_position = ascr_208_joint_position(owner, joint);
  }
  if (e->state[kSparkStep] < 4) ++e->state[kSparkStep];
  // The step count rises to 4, so the wait grows from 0 or 1 updates to 2 or 3 and the sparks thin
  // out. This happens even if no spark could be made.
  e->state[kSparkDelay] = uint8_t(e->state[kSparkStep] / 2 + (r >> 16 & 1));
}

void ascr_208_particles_a(EffectInstance* e) {
  GameObject* owner = live_owner(e);
  if (!owner) return end(e);
  if (!e->state[kFlickStarted]) {
    e->state[kFlickStarted] = 1;
    e->flags |= kEffectVisible;
    e->colour = 0x7fffcfbf;
    e->depth_bias = -50;
    e->state[kFlickLife] = uint8_t(8 | (rand_b() & 7));
    e->state[kFlickList] = uint8_t(rand_b() & 1);
    flick_draw_new(e);
    e->state[kFlickWait] = uint8_t(2 + (rand_b() & 1));
  } else {
    if (e->state[kFlickLife] == 0) return end(e);
    --e->state[kFlickLife];
    // The first test keeps a wait of 0 from wrapping to 255. Each time the wait runs out, the
    // spark changes to the other frame list.
    if (e->state[kFlickWait] && --e->state[kFlickWait] == 0) {
      e->state[kFlickList] ^= 1;
      flick_draw_new(e);
      e->state[kFlickWait] = uint8_t(2 + (rand_b() & 1));
    }
  }
  const Vec4 j = ascr_208_joint_position(owner, get16(e, 2));
  e->position = Vec4{j.x + e->velocity.x, j.y + e->velocity.y, j.z + e->velocity.z, 1.0f};
}

// Makes four separate glows on each update until the count in byte 7 is reached; the burst itself
// only places them.
void ascr_208_burst(EffectInstance* e) {
  GameObject* owner = live_owner(e);
  if (!owner || e->state[kBurstFramesDone] >= e->parameters[7]) return end(e);
  ++e->state[kBurstFramesDone];
  Vec4 p = ascr_208_joint_position(owner, get16(e, 2));
  const Vec4 eye = cam_game_camera()->eye;
  Vec4 to{eye.x - p.x, eye.y - p.y, eye.z - p.z, 0};
  const float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  // Guards the division when the eye is exactly at the joint. The shift is 100 units along the
  // full direction, but only x and z are kept, so a camera high above moves the glow less.
  if (len > 0) {
    p.x += to.x / len * 100.0f;
    p.z += to.z / len * 100.0f;
  }
  p.y = 3662.77f;
  for (uint32_t row = 0; row < 2; ++row)
    for (uint32_t n = 0; n < 2; ++n) {
      EffectInstance* g = effect_create(kAscr208GlowId, kCategory);
      if (!g) return;
      g->position = g->prev_position = p;
      uint32_t size;
      // With byte 6 at 1, the first pair is one glow of 0x1200 to 0x14ff and one of 0x480 to
      // 0x53f. All the others are 0x600 to 0x83f.
      if (row == 1 || e->parameters[6] != 1)
        size = 0x600 + rand_b() % 0x240;
      else
        size = n == 0 ? 0x1200 + rand_b() % 0x300 : 0x480 + rand_b() % 0xc0;
      g->scale = uint16_t(size);
    }
}

// A full pool skips the new particle: a live one is never overwritten.
void ascr_208_particles_c(EffectInstance* e) {
  if (!e->state[kPoolStarted]) {
    if (!particle_pool_create(e, kPoolType, kPoolSize)) return end(e);
    e->state[kPoolStarted] = 1;
    // A random start lets pools made together emit on different updates.
    e->state[kPoolOdd] = uint8_t(rand_b() & 1);
  }
  ParticlePool* pool = pool_of(e);
  GameObject* owner = live_owner(e);
  // Never cleared again; pool_step_c reads it as its ending mark.
  if (!owner) e->state[3] = 1;  // stops emitting
  if (owner) {
    e->position = ascr_208_joint_position(owner, get16(e, 2));
    e->state[kPoolOdd] ^= 1;
    if (e->state[kPoolOdd])
      if (ParticleEntry* entry = particle_alloc(pool)) {
        PoolParticle* p = particle(entry);
        const uint8_t row = e->parameters[6];
        p->sprite.frame = ascr_fx_frame_list(e, 6);
        p->sprite.colour = 0x080a0bu | (32 + (rand_b() & 15)) << 24;
        p->sprite.scale = uint16_t((112 + (rand_b() & 31)) * row);
        p->sprite.rotation = uint16_t(rand_b() & 0xfff);
        p->sprite.turned = 1;
        p->sprite.position = Vec4{e->position.x + float(int32_t(rand_b() % 9) - 4), e->position.y,
                                  e->position.z + float(int32_t(rand_b() % 9) - 4), 1};
        // Each particle takes between half and the whole of the shared base velocity.
        const float k = 0.5f + 0.5f * float(rand_b() & 0xff) / 255.0f;
        const Vec4& v = g_EffectManager.base_velocity;
        p->velocity = Vec4{v.x * k, v.y * k, v.z * k, 0};
        entry->hold = uint16_t(24 + (rand_b() & 15));
        entry->family_word = uint16_t(3 * row);
      }
  }
  pool_step_c(e, pool);
  // The effect outlives its owner until its last particle is gone, since the particles live in its
  // own buffer.
  if (!owner && live_particles(pool) == 0) end(e);
}

void ascr_208_ring_update(EffectInstance* e) {
  if (!e->state[kRingStarted]) {
    if (!particle_pool_create(e, kPoolType, kPoolSize)) return end(e);
    e->state[kRingStarted] = 1;
  }
  ParticlePool* pool = pool_of(e);
  GameObject* owner = live_owner(e);
  const uint16_t life = get16(e, 2);
  // Detaches for good when the owner is gone or halfword 2 has counted down to 0.
  if (!owner || life == 0) e->state[kRingDetached] = 1;
  if (!e->state[kRingDetached]) {
    put16(e, 2, uint16_t(life - 1));
    e->position = owner->position;
    e->state[kRingOdd] ^= 1;
    // Emits on every second update: a life of 120 gives 60 rounds of four, fewer particles if the
    // pool fills.
    if (e->state[kRingOdd])
      for (uint32_t n = 0; n < 4; ++n) {
        ParticleEntry* entry = particle_alloc(pool);
        if (!entry) break;
        PoolParticle* p = particle(entry);
        p->sprite.frame = ascr_fx_frame_list(e, 6);
        p->sprite.colour = 0x777777u;  // alpha 0: it fades in
        p->sprite.scale = uint16_t(192 + (rand_b() & 7));
        p->sprite.rotation = uint16_t(rand_b() & 0xfff);
        p->sprite.turned = 1;
        p->sprite.position = in_joint_frame(owner, kRingPoints[n].joint, kRingPoints[n].offset);
        p->velocity = Vec4{0, -18.0f - float(rand_b() % 3), 0, 0};
        entry->life_state = kParticleFadeIn;
        entry->hold = uint16_t(4 + (rand_b() & 1));
        entry->family_word = uint16_t(12 + (rand_b() & 7));
        // Storing the point number also clears the splash mark that a reused entry may still
        // carry.
        entry->family_byte = uint8_t(n);
      }
  }
  ring_step(e, pool);
  // Tested after the step, so the effect ends in the same update that frees its last particle.
  if (e->state[kRingDetached] && live_particles(pool) == 0) end(e);
}
