// em0d's effect set: instances of family 0xff that follow the machine's barrels, vents, armour
// and legs, run by one update that picks the behaviour by the id's kind byte. Most own a pool of
// sprite particles and step it each update.
#include "game/special/em0d_fx.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/special/em0d.h"
#include "game/special/special_particle.h"

namespace {

// Creates and updates the effects through one scheme: a spawn call makes an instance whose id
// carries the kind, and the shared update dispatches on it. Phase 0 of an instance sets it up, by
// making a particle pool where the kind needs one. Later updates emit while the owner's motion,
// events or a burst count allow it, then raise kEnding and keep stepping until the last particle
// is freed. The muzzle fire works differently: it redraws a trail each update and spawns the
// flares, puffs and after-smoke as instances of their own. Owners are looked up again on each
// update that uses them, so an instance can wind down after its owner leaves.
constexpr uint8_t kFamily = 0xff;
// Kept in the instance's flags: emission has stopped but particles may still be alive.
// walk_and_end() ends the instance only when this is set and the pool is empty.
constexpr uint16_t kEnding = 0x1000;
constexpr uint32_t kCategory = 0x40200, kVentCategory = 0x40000, kArmourCategory = 0x40400;
// The firing effects test for this motion instead of being told to stop, so the number has to
// match the fire motion that the actions start.
constexpr uint32_t kFireMotion = 86;
constexpr uint32_t kArmourQuiet = 3073;
constexpr uint32_t kEventVents = 0x10, kEventRam = 0x80;

constexpr uint8_t kSideJoint[2] = {17, 26};
constexpr Vec4 kMuzzle{0, 8, 85, 1}, kFar{0, 8, 280, 1};
constexpr Vec4 kEject[2] = {{4, 20, -12, 1}, {-4, 20, -12, 1}};

// A particle of a type-4 pool: the pool's links, the phase and the kind's bytes in the head's
// free bytes, then the sprite fields the pool's draw reads, then the velocity.
struct Particle {
  uint16_t prev, next, index;
  uint8_t phase;
  // The first byte counts a casing's floor contacts, or the updates fade_step() holds at the peak.
  // The second is a casing's rest on the floor, and the third scales the extra downward pull in
  // the dark smoke and the dust.
  uint8_t bytes[4];  // counts and rates of the kind
  uint8_t pad[5];
  uint8_t turned;
  uint8_t frames_left;
  uint8_t blend, palette;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t size, rotation;
  Vec4 pos;
  Vec4 vel;
};
// Pool entries are cast between Particle and the pool's own types, so the shared sprite fields
// must sit at the same offsets. These checks stop the build if an edit moves one of them.
static_assert(offsetof(Particle, turned) == offsetof(SpriteParticle, turned));
static_assert(offsetof(Particle, frame) == offsetof(SpriteParticle, frame));
static_assert(offsetof(Particle, colour) == offsetof(SpriteParticle, colour));
static_assert(offsetof(Particle, size) == offsetof(SpriteParticle, scale));
static_assert(offsetof(Particle, pos) == offsetof(SpriteParticle, position));
static_assert(sizeof(Particle) == 64);
constexpr uint8_t kPoolType = 4;

// The instance's parameter bytes.
struct Params {
  uint8_t side;   // kinds 0-3 and 8
  uint8_t stage;  // kind 6: the break stage
  uint8_t life;   // kinds 3 and 4
  uint8_t hold;   // kind 1: updates left on its frame list; kind 2: updates left
  uint8_t list;   // kind 1: the frame list 0-8
  // Kinds 7 and 8: the updates that will still emit.
  uint8_t bursts;
  // Kinds 5 and 6 count updates here and emit on the even ones, so the first emission comes on the
  // second count.
  uint8_t tick;
  uint8_t pad;
  float floor;  // kind 0: the owner's height at the last emission; kind 5: the owner's height
};
static_assert(sizeof(Params) <= sizeof(EffectInstance::parameters));
Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }
uint8_t& phase(EffectInstance* e) { return e->state[0]; }
uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
// Only a flag is raised, so code after the call still runs; callers return by themselves where
// they must not go on.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
bool ending(const EffectInstance* e) { return (e->flags & kEnding) != 0; }
uint8_t alpha(uint32_t c) { return uint8_t(c >> 24); }
uint32_t with_alpha(uint32_t c, uint32_t a) { return (c & 0x00ffffffu) | (a & 0xff) << 24; }

uint32_t draw() { return frand_step(g_System.fast_random[0]); }
float u() { return frand_value(draw(), 8); }

EffectInstance* make(uint8_t kind, uint8_t bank, uint32_t category, GameObject* owner) {
  // The bank sits in the low byte, the family in bits 16 to 23 and the kind in the top byte, where
  // kind_of() reads it back. Kind 5 with bank 2 becomes 0x05ff0002.
  const EffectId id = uint32_t(bank) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
  EffectInstance* e = effect_create(id, category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em0d_fx_update);
  e->owner = owner;
  // An instance made without an owner gets no position here; puff_spawn() fills it in itself.
  if (owner != nullptr) e->position = owner->position;
  return e;
}

// The owner, its link cleared once it is being removed.
GameObject* owner_of(EffectInstance* e) {
  // Clearing the link matters beyond this call: bursts_end() reads the owner field directly and
  // takes null as the sign to stop emitting.
  GameObject* o = e->owner.get();
  if (o != nullptr && fx2::leaving(o)) {
    e->owner = nullptr;
    o = nullptr;
  }
  return o;
}

// A missing owner counts as not firing, so the casings and the muzzle fire wind down the same way
// whether the motion ends or the owner goes.
bool plays_fire(GameObject* o) {
  MotionController* c = o != nullptr ? act::controller(o) : nullptr;
  return c != nullptr && motion_get_current_motion(c) == kFireMotion;
}
uint32_t events(GameObject* o) { return o != nullptr ? act::motion_keys(o) : 0; }

Vec4 add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
// The w is left as it was, so a point scaled along the barrel keeps its 1 and still takes the
// joint's translation.
Vec4 scaled(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w}; }
Vec4 muzzle(GameObject* o, uint8_t side) {
  return fx2::joint_point(o, kSideJoint[side & 1], kMuzzle);
}

// ---- Particles ----

ParticlePool* pool_of(const EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }
// Null when there is no pool or no entry could be allocated. The emitters then skip that particle
// or break off the burst.
Particle* take(EffectInstance* e) {
  ParticlePool* pool = pool_of(e);
  return pool != nullptr ? reinterpret_cast<Particle*>(particle_alloc(pool)) : nullptr;
}
// The set-up update's pool; false, the instance ended, when it cannot be made.
bool pool_start(EffectInstance* e, uint16_t count) {
  if (particle_pool_create(e, kPoolType, count) == 0) {
    end(e);
    return false;
  }
  e->flags |= kEffectVisible;
  return true;
}

void frames_on(Particle* p, EffectFrameRecord* f) {
  p->frame = f;
  p->frames_left = f != nullptr ? f->duration : 0;
}
void frames_from(const EffectInstance* e, Particle* p, uint32_t list, uint32_t record) {
  EffectFrameRecord* f = effect_frame_list_find(e, list, record);
  // A record that is missing or has no duration is replaced by the list's first one, so a random
  // pick may overshoot a short list. If that is missing too, the particle gets no frame and a zero
  // duration.
  if (f == nullptr || f->duration == 0) f = effect_frame_list_find(e, list, 0);
  frames_on(p, f);
}
bool frames_step(Particle* p) { return special_particle_frames_step(p); }

// Phase 0 fades in by `in` up to the peak, phase 1 holds for bytes[0] updates, then the particle
// fades by `out` and is freed at `out` or less; 0 when freed.
int32_t fade_step(Particle* p, uint8_t peak, uint8_t in, uint8_t out) {
  // With a peak of 127 and steps of 16, alpha climbs from 0 to 112 in seven updates and is capped
  // at 127 on the eighth. On the way out seven updates bring it down to 15, and the next frees the
  // particle.
  const uint32_t a = alpha(p->colour);
  switch (p->phase) {
    case 0:
      p->colour = with_alpha(p->colour, a + in < peak ? a + in : peak);
      if (a + in >= peak) p->phase = 1;
      break;
    case 1:
      // The count is lowered before it is tested, so an emitter whose particles get here must set
      // it to at least 1; a 0 would wrap to 255.
      if (--p->bytes[0] == 0) p->phase = 2;
      break;
    default:
      if (a <= out) return 0;
      p->colour = with_alpha(p->colour, a - out);
      break;
  }
  return 1;
}

using Step = int32_t (*)(Particle* p, EffectInstance* e);
// The pool's walk hands its callback nothing but the entry, so the instance and the step function
// travel through these two globals. walk() sets both before each pass, and a step function must
// not start a walk of its own.
EffectInstance* g_walked = nullptr;
Step g_step = nullptr;
int32_t walk_one(ParticleEntry* entry) {
  return g_step(reinterpret_cast<Particle*>(entry), g_walked);
}
// Steps every particle; the number kept.
int32_t walk(EffectInstance* e, Step step) {
  ParticlePool* pool = pool_of(e);
  if (pool == nullptr) return 0;
  g_walked = e;
  g_step = step;
  return particle_pool_each(pool, walk_one);
}
// The end of an instance that has stopped emitting: with its last particle.
void walk_and_end(EffectInstance* e, Step step) {
  // An empty pool alone does not end the instance, because an emitter may have nothing alive
  // between two emissions.
  if (walk(e, step) == 0 && ending(e)) end(e);
}

// ---- Kind 0: the casings ----

int32_t casing_step(Particle* p, EffectInstance* e) {
  switch (p->phase) {
    case 0: {
      if (!frames_step(p)) return 0;
      p->pos = add(p->pos, p->vel);
      p->vel.y -= 4.0f;
      const float floor = params(e).floor;
      if (p->pos.y > floor) break;
      p->pos.y = floor;
      // Each touch of the floor uses up one contact, and the last leaves the casing lying there:
      // phase 0 is the only one that moves it. It rests for bytes[1] updates, then fades by 16 an
      // update.
      if (--p->bytes[0] == 0) {
        p->phase = 1;
        break;
      }
      const uint32_t word = draw();
      // A bounce keeps only part of the speed and swings the direction by -511 to 512, up to an
      // eighth of a turn either way. The casing was falling, so the vertical speed is then made
      // positive to send it up again.
      p->vel = fx2::turn_y(scaled(p->vel, u() * 0.5f + 0.2f), 512 - int32_t((word >> 11) & 0x3ff));
      p->vel.y = std::fabs(p->vel.y);
      break;
    }
    case 1:
      if (--p->bytes[1] == 0) p->phase = 2;
      break;
    default:
      if (alpha(p->colour) <= 16) return 0;
      p->colour = with_alpha(p->colour, alpha(p->colour) - 16);
      break;
  }
  return 1;
}

void casing_emit(EffectInstance* e, GameObject* o, uint8_t side) {
  Particle* p = take(e);
  if (p == nullptr) return;
  // One random word supplies several looks through different bits, and some overlap. Bit 11 picks
  // the frame list and is also the low bit of the contact count, so list 2 goes with 2 or 4
  // contacts and list 3 with 3 or 5.
  const uint32_t word = draw();
  frames_from(e, p, 2 + ((word >> 11) & 1), (word >> 8) & 15);
  p->colour = 0x7f7f7f7f;
  p->size = 128;
  p->rotation = uint16_t((word >> 14) & 0xfff);
  p->turned = 0;
  p->pos = fx2::joint_point(o, kSideJoint[side], kEject[side]);
  const float out = u() + 5.0f;
  const Vec4 v{side == 0 ? out : -out, u() * 0.9f + 4.5f, u() - 0.5f, 0};
  const Mat4* m = fx2::joint_matrix(o, kSideJoint[side]);
  // The throw is built in the barrel joint's space, outward along x with the sign of the side, and
  // then turned with the joint. With no matrix the vector is used as it stands.
  p->vel = m != nullptr ? fx2::turned(*m, v) : v;
  p->vel.w = 0;
  p->phase = 0;
  p->bytes[0] = uint8_t(2 + ((word >> 11) & 3));
  p->bytes[1] = uint8_t(0x18 + ((word >> 14) & 3));
}

void casings(EffectInstance* e) {
  GameObject* o = owner_of(e);
  Params& q = params(e);
  if (phase(e) == 0) {
    if (o == nullptr) {
      end(e);
      return;
    }
    if (!pool_start(e, 64)) return;
    phase(e) = 1;
  }
  if (!ending(e)) {
    if (plays_fire(o)) {
      e->position = o->position;
      // Remembered on every emission, so casings still in the air have a floor to land on after
      // the firing stops or the owner is gone.
      q.floor = o->position.y;
      casing_emit(e, o, q.side & 1);
    } else {
      e->flags |= kEnding;
    }
  }
  walk_and_end(e, casing_step);
}

// ---- Kinds 1-4: muzzle fire, flare, after-smoke, puffs ----

constexpr uint8_t kFireHold[9] = {1, 1, 3, 1, 1, 3, 1, 1, 3};
constexpr uint8_t kFireLists[3] = {0, 1, 6};
bool flare_list(uint8_t list) { return list == 0 || list == 1 || list == 6; }

void puff_spawn(const Vec4& at, uint8_t life) {
  if (EffectInstance* p = make(4, 2, kCategory, nullptr)) {
    p->position = at;
    params(p).life = life;
  }
}

void side_child(EffectInstance* e, uint8_t kind, GameObject* o) {
  if (EffectInstance* c = make(kind, 16, kCategory, o)) params(c).side = params(e).side;
}

void muzzle_fire(EffectInstance* e) {
  GameObject* o = owner_of(e);
  Params& q = params(e);
  const uint8_t side = q.side & 1;
  if (!plays_fire(o)) {
    // The after-smoke takes over on the barrel when the fire stops. If the owner is already gone
    // the child is made without one and ends on its own first update.
    side_child(e, 3, o);
    end(e);
    return;
  }
  const uint32_t word = draw();
  if (phase(e) == 0) {
    if (trail_create(e, 16 | 4 << 8 | 1 << 24) == 0) {
      end(e);
      return;
    }
    e->flags |= 0x7;
    e->colour = 0x707f7f7f;
    e->depth_bias = -20;
    q.list = kFireLists[(word >> 8) % 3];
    q.hold = kFireHold[q.list];
    effect_frame_list(e, q.list);
    if (flare_list(q.list)) side_child(e, 2, o);
    phase(e) = 1;
  } else if (--q.hold == 0) {
    q.list = uint8_t((q.list + 1) % 9);
    q.hold = kFireHold[q.list];
    effect_frame_list(e, q.list);
    if (flare_list(q.list)) side_child(e, 2, o);
  }
  const Vec4 from = muzzle(o, side);
  const Vec4 to = fx2::joint_point(o, kSideJoint[side], scaled(kFar, u() * 0.2f + 1.0f));
  e->position = from;
  if (auto* t = emu::to_ptr<TrailBuffer>(e->buffer)) {
    // The whole trail is laid out afresh each update as a straight line from the muzzle to the far
    // point, so the fire swings with the barrel and leaves no path behind. Both ends are included,
    // which makes n + 1 points; an n of 4 would place them at 0, 0.25, 0.5, 0.75 and 1.
    Vec4* points = t->points.get();
    for (uint32_t i = 0; points != nullptr && i <= t->n; ++i) {
      const float f = float(i) / float(t->n);
      points[i] = {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f,
                   from.z + (to.z - from.z) * f, 1};
    }
    t->filled = t->drawn = uint8_t(t->n + 1);
  }
  trail_push(e, 0);
  e->scale = uint16_t(((word >> 11) & 0x3ff) | 0x2000);
  e->colour = with_alpha(e->colour, 0x70 + ((word >> 14) & 15));
  puff_spawn(from, uint8_t(0x30 + (word & 7)));
}

void muzzle_flare(EffectInstance* e) {
  GameObject* o = owner_of(e);
  if (o == nullptr) {
    end(e);
    return;
  }
  e->position = muzzle(o, params(e).side);
  if (phase(e) == 0) {
    const uint32_t word = draw();
    e->flags |= kEffectVisible;
    effect_frame_list(e, 0);
    e->colour = 0x7f7f7f7f;
    e->scale = uint16_t(0x200 + ((word >> 8) & 0x3f));
    e->rotation = uint16_t((word >> 11) & 0xfff);
    e->depth_bias = -20;
    e->draw_kind = 1;
    // The set-up update returns before counting, so the flare is there for that update and the
    // next, and the third ends it.
    params(e).hold = 2;
    phase(e) = 1;
    return;
  }
  if (--params(e).hold == 0) end(e);
}

void after_smoke(EffectInstance* e) {
  GameObject* o = owner_of(e);
  Params& q = params(e);
  if (o == nullptr) {
    end(e);
    return;
  }
  e->position = muzzle(o, q.side);
  if (phase(e) == 0) {
    q.life = uint8_t(0x30 + ((draw() >> 8) & 7));
    phase(e) = 1;
  }
  // The remaining count doubles as the puff's hold time. Starting from 48 to 55, every later puff
  // lasts one update less, until the final one is given 1, so the smoke thins out by itself.
  puff_spawn(e->position, q.life);
  if (--q.life == 0) end(e);
}

void smoke_puff(EffectInstance* e) {
  Params& q = params(e);
  switch (phase(e)) {
    case 0: {
      const uint32_t word = draw();
      e->flags |= 0x39;
      e->colour = 0x5b | 0x5f << 8 | 0x57 << 16;
      e->scale = uint16_t(0x40 + ((word >> 8) & 15));
      e->rotation = uint16_t((word >> 11) & 0xfff);
      e->depth_bias = -20;
      e->draw_kind = 1;
      e->blend = 1;
      const Vec4 v{0, u() * 1.2f + 1.2f, u() * 0.3f + 0.3f, 0};
      e->velocity = fx2::turn_y(v, int32_t((word >> 8) & 0xfff));
      e->velocity.w = 0;
      // The acceleration points against the velocity at one two-hundredth of its size, which makes
      // it a gentle brake on the drift.
      e->acceleration = scaled(e->velocity, -0.005f);
      phase(e) = 1;
      break;
    }
    case 1:
      // The colour starts with zero alpha and gains 4 an update, reaching 32 after eight. After
      // the hold it loses only 1 an update, so the puff fades four times as slowly as it appeared.
      e->colour = with_alpha(e->colour, alpha(e->colour) + 4 < 32 ? alpha(e->colour) + 4 : 32);
      if (alpha(e->colour) >= 32) phase(e) = 2;
      break;
    case 2:
      // The zero test comes first so that a puff with no life goes straight to fading instead of
      // wrapping the byte.
      if (q.life == 0 || --q.life == 0) phase(e) = 3;
      break;
    default:
      if (alpha(e->colour) <= 1) {
        end(e);
        break;
      }
      e->colour = with_alpha(e->colour, alpha(e->colour) - 1);
      break;
  }
}

// ---- Kind 5: the vent jets ----

struct VentPoint {
  uint8_t joint;
  Vec4 at;
};
constexpr VentPoint kVents[4] = {
    {10, {-117, 0, 0, 1}}, {10, {-58, 6, 0, 1}}, {19, {117, 0, 0, 1}}, {19, {58, 6, 0, 1}}};

int32_t jet_step(Particle* p, EffectInstance* e) {
  p->pos = add(p->pos, p->vel);
  // Setting phase 2 does two jobs: it keeps the splash from happening twice and makes fade_step()
  // below start the fade in the same update, even if the drop had not reached full alpha or
  // finished its hold.
  if (p->phase < 2 && p->pos.y <= params(e).floor + 25.0f) {
    // The splash: off in a random horizontal direction, fading from now on.
    const float speed = std::fabs(p->vel.y);
    p->vel = fx2::turn_y(Vec4{0, 0, speed, 0}, int32_t(draw() & 0xfff));
    p->phase = 2;
  }
  return fade_step(p, 127, 16, 16);
}

// The jets' own draw: each live particle a screen-aligned sprite of its size (in 1/8 pixels)
// about its projected point, its record taken from the frame's packet arena. A full arena ends
// the draw for the frame.
constexpr int32_t kJetPixelShift = 3;
void jets_draw(EffectInstance* e) {
  namespace d = effect_draw;
  ParticlePool* pool = pool_of(e);
  d::Blend blend;
  d::Blob blob;
  if (pool == nullptr || !d::blend_of(e->blend, blend) || !d::blob_of(e, blob)) return;
  const d::TexSize tex = d::texture_size(e);
  d::pool_walk(pool, [&](ParticleEntry* entry) {
    const auto* p = reinterpret_cast<const Particle*>(entry);
    const EffectImageRecord* image =
        p->frame.get() != nullptr ? d::image_of(blob, p->frame.addr) : nullptr;
    d::Screen c;
    // Returning true passes over this particle and goes on with the walk; false, used for the full
    // arena, stops it.
    if (alpha(p->colour) == 0 || image == nullptr || !d::project(c, p->pos, e->depth_bias))
      return true;
    // The size is in eighths of a pixel and the screen position in sixteenths, so the value
    // doubles. This is half the sprite's width: a size of 192 gives 384, or 24 pixels to each side
    // of the centre.
    const int32_t h = (int32_t(p->size) << 4) >> kJetPixelShift;
    const float u0 = float(image->u) / 16.0f / tex.width;
    const float v0 = float(image->v) / 16.0f / tex.height;
    const float u1 = float(image->u + image->width) / 16.0f / tex.width;
    const float v1 = float(image->v + image->height) / 16.0f / tex.height;
    d::QuadVertex x[4];
    const int32_t dx[4] = {-h, h, -h, h}, dy[4] = {-h, -h, h, h};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    const d::QuadVertex* order[4];
    for (int k = 0; k < 4; ++k) {
      x[k].s = c;
      x[k].s.p.x += dx[k];
      x[k].s.p.y += dy[k];
      x[k].u = us[k];
      x[k].v = vs[k];
      x[k].ok = d::fits16(x[k].s);
      order[k] = &x[k];
    }
    // Corners 0 and 3 are diagonal opposites and hold the smallest and largest x and y between
    // them. If both fit in 16 bits, the other two do as well.
    if (!x[0].ok || !x[3].ok) return true;
    if (!d::quad_record_look(p->colour, e->texture.addr, blend, e->palette, order, 4, c.p.z)) {
      DbgReportOnce("em0d vent jets: the frame's packet arena is full", __LINE__);
      return false;
    }
    return true;
  });
}

void vent_jets(EffectInstance* e) {
  GameObject* o = owner_of(e);
  Params& q = params(e);
  if (phase(e) == 0) {
    if (o == nullptr) {
      end(e);
      return;
    }
    // The instance can therefore be spawned ahead of the event. It stays in phase 0 without a pool
    // until the event bit shows, or ends if the owner leaves first.
    if (!(events(o) & kEventVents)) return;  // waits for the vents to open
    if (!pool_start(e, 64)) return;
    // The jets draw themselves, not through the pool's draw kind.
    e->draw = effect_routine_id(jets_draw);
    phase(e) = 1;
  }
  if (!ending(e)) {
    // A missing owner reports no events, so this branch also covers its loss, and the emission
    // below can use the owner without a test.
    if (!(events(o) & kEventVents)) {
      e->flags |= kEnding;
    } else if ((++q.tick & 1) == 0) {
      q.floor = o->position.y;
      for (const VentPoint& v : kVents) {
        Particle* p = take(e);
        if (p == nullptr) break;
        const uint32_t word = draw();
        frames_from(e, p, 0, 0);
        // The mask clears the alpha, because fade_step() brings the particle in from 0.
        p->colour = 0x7f7f7f7fu & 0x00ffffffu;
        p->size = uint16_t(0xc0 + (word & 7));
        p->rotation = 0;
        p->turned = 0;
        p->pos = fx2::joint_point(o, v.joint, v.at);
        p->vel = {0, -18.0f - u() * 2.0f, 0, 0};
        p->phase = 0;
        p->bytes[0] = uint8_t(12 + (word & 7));
      }
    }
  }
  walk_and_end(e, jet_step);
}

// ---- Kind 6: the armour smoke ----

struct ArmourPoints {
  uint8_t joint;
  Vec4 a, b;
  uint8_t mode;
};
// Indexed by the break stage. The line from a to b gives the burst its direction, and the mode
// decides what follows: 0 goes on smoking from point a, 1 ends the instance after the burst.
constexpr ArmourPoints kArmourPoints[6] = {
    {17, {0, -25, 0, 1}, {0, 25, 0, 1}, 0},    {26, {0, -25, 0, 1}, {0, 25, 0, 1}, 0},
    {16, {-40, 12, 0, 1}, {-40, 22, 0, 1}, 1}, {25, {40, 12, 0, 1}, {40, 22, 0, 1}, 1},
    {15, {-46, 12, 0, 1}, {-46, 22, 0, 1}, 1}, {24, {46, 12, 0, 1}, {46, 22, 0, 1}, 1},
};

int32_t dark_step(Particle* p, EffectInstance*) {
  p->pos = add(p->pos, p->vel);
  // The pull varies per particle, from -0.005 an update when the byte is 0 to -0.01 when it is
  // 255, so the puffs of one stream drift apart.
  p->vel.y += -0.005f - float(p->bytes[2]) * 0.005f / 255.0f;
  return fade_step(p, 64, 8, 4);
}

void armour_smoke(EffectInstance* e) {
  // Tested before anything else on every update, so setting the flag ends smoke that is already
  // running, without waiting for its particles to fade.
  if (game_flag_test(kArmourQuiet)) {
    end(e);
    return;
  }
  GameObject* o = owner_of(e);
  const ArmourPoints& a = kArmourPoints[params(e).stage % 6];
  if (phase(e) == 0) {
    if (o == nullptr) {
      end(e);
      return;
    }
    const Vec4 from = fx2::joint_point(o, a.joint, a.a);
    const Vec4 to = fx2::joint_point(o, a.joint, a.b);
    Vec4 d{to.x - from.x, to.y - from.y, to.z - from.z, 0};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The direction is brought to unit length; if the two points coincide it stays as it is, which
    // avoids a division by zero.
    if (n > 0) d = scaled(d, 1.0f / n);
    fx15_spawn(kArmourCategory, 2, &from, &d);
    if (a.mode == 1) {
      end(e);
      return;
    }
    if (!pool_start(e, 32)) return;
    phase(e) = 1;
  }
  // Negative hp only stops new smoke. The instance itself remains until the owner has gone, when
  // the line after this block raises kEnding.
  if (o != nullptr && static_cast<const ActorObject*>(o)->hp >= 0 && (++params(e).tick & 1) == 0)
    if (Particle* p = take(e)) {
      const uint32_t word = draw();
      frames_from(e, p, 0, 0);
      p->colour = 0x040506;
      p->size = uint16_t(0x40 + (word & 7));
      p->turned = 0;
      p->pos = fx2::joint_point(o, a.joint, a.a);
      p->vel = {(u() - 0.5f) * 0.8f, u() * 2.0f + 2.0f, (u() - 0.5f) * 0.8f, 0};
      p->phase = 0;
      p->bytes[0] = uint8_t(0x18 + (word & 7));
      p->bytes[2] = uint8_t(u() * 255.0f);
    }
  if (o == nullptr) e->flags |= kEnding;
  walk_and_end(e, dark_step);
}

// ---- Kinds 7 and 8: the break burst and the dust ----

int32_t burst_step(Particle* p, EffectInstance*) {
  p->pos = add(p->pos, p->vel);
  // fade_step() sets phase 1 at the peak, and this moves the particle on before the hold could
  // run. The emitter sets no hold count for these particles, so the skip is needed.
  if (p->phase == 1) p->phase = 2;  // no hold
  return fade_step(p, 64, 2, 2);
}

int32_t dust_step(Particle* p, EffectInstance*) {
  if (!frames_step(p)) return 0;
  p->pos = add(p->pos, p->vel);
  p->vel.y += -0.4f - float(p->bytes[2]) * 0.4f / 255.0f;
  // There is no fade-in here: the dust starts at alpha 0x58 (88) and loses 2 an update, so it is
  // freed on the 44th at the latest, or sooner if its frames run out.
  if (alpha(p->colour) <= 2) return 0;
  p->colour = with_alpha(p->colour, alpha(p->colour) - 2);
  return 1;
}

// Kinds 7 and 8 emit a burst an update until their count runs out, then end with their last
// particle. True when this update emits (the count is lowered); the first update makes the pool
// (the instance ends when it cannot).
bool burst_due(EffectInstance* e, GameObject* o, uint8_t bursts) {
  if (phase(e) == 0) {
    // The pool of 256 covers either kind even if nothing is freed meanwhile: kind 7 emits 4 x 2 x
    // 16 = 128 particles and kind 8 emits 8 x 32 = 256. Raising a burst count or size means
    // raising this too.
    if (o == nullptr || !pool_start(e, 256)) {
      end(e);
      return false;
    }
    params(e).bursts = bursts;
    phase(e) = 1;
  }
  if (params(e).bursts == 0 || o == nullptr) return false;
  --params(e).bursts;
  return true;
}
// A particle of the burst with its frame cursor and the draw its looks come from.
Particle* burst_particle(EffectInstance* e, uint32_t record, uint32_t& word) {
  Particle* p = take(e);
  if (p == nullptr) return nullptr;
  word = draw();
  // A record of 0xff asks for a random one of the first four. The same random word goes back to
  // the caller, which takes the size or angle from its low bits.
  frames_from(e, p, 0, record == 0xff ? (word >> 8) & 3 : record);
  p->turned = 0;
  p->phase = 0;
  return p;
}
void bursts_end(EffectInstance* e, Step step) {
  // The owner field is read directly, which works because both callers run owner_of() first and
  // that clears the link of a leaving owner.
  if (params(e).bursts == 0 || e->owner.get() == nullptr) e->flags |= kEnding;
  walk_and_end(e, step);
}

void break_burst(EffectInstance* e) {
  GameObject* o = owner_of(e);
  if (burst_due(e, o, 4)) {
    const Mat4* root = fx2::joint_matrix(o, 0);
    for (int mirror = 0; mirror < 2; ++mirror) {
      const Vec4 at = fx2::joint_point(o, 0, Vec4{mirror ? 54.0f : -54.0f, -34, 0, 1});
      for (int n = 0; n < 16; ++n) {
        uint32_t word = 0;
        Particle* p = burst_particle(e, 0, word);
        if (p == nullptr) break;
        // Sixteen directions 256 apart make up the full turn of 4096, and up to 127 of random
        // offset keeps the ring from looking regular without one direction reaching the next.
        const int32_t angle = n * 256 + int32_t(word & 0x7f);
        p->colour = 0x5f5f5f;
        p->size = uint16_t(0x80 + (word & 0x1f));
        p->pos = at;
        const Vec4 v = scaled(Vec4{calc_sin(angle), -1.0f, calc_cos(angle), 0}, u() * 0.15f + 0.3f);
        p->vel = root != nullptr ? fx2::turned(*root, v) : v;
      }
    }
  }
  bursts_end(e, burst_step);
}

void dust_cloud(EffectInstance* e) {
  GameObject* o = owner_of(e);
  Params& q = params(e);
  if (burst_due(e, o, 8)) {
    const Vec4 at = fx2::joint_position(o, q.side == 0 ? 10 : 19);
    // burst_due() has already lowered the count, hence the + 1. The radius grows from 8 on the
    // first burst, when 7 are left, to 7 x 20 + 8 = 148 on the last, so the cloud spreads outward.
    const float reach = float((8 - (q.bursts + 1)) * 20 + 8);
    for (int n = 0; n < 32; ++n) {
      uint32_t word = 0;
      Particle* p = burst_particle(e, 0xff, word);
      if (p == nullptr) break;
      const int32_t angle = n * 128;
      const Vec4 out{calc_sin(angle), 0, calc_cos(angle), 0};
      p->colour = 0x58303c48;
      p->size = uint16_t(0x80 + (word & 0x1f));
      const float r = reach * u();
      p->pos = {at.x + out.x * r + (u() - 0.5f) * 10.0f, at.y + (u() - 0.5f) * 10.0f,
                at.z + out.z * r + (u() - 0.5f) * 10.0f, 1};
      p->vel = scaled(out, u() * 5.0f + 5.0f);
      p->bytes[2] = uint8_t(u() * 255.0f);
    }
  }
  bursts_end(e, dust_step);
}

// ---- Kind 9: the ram sparks ----

void ram_sparks(EffectInstance* e) {
  GameObject* o = owner_of(e);
  if (o == nullptr) {
    end(e);
    return;
  }
  // The instance draws nothing itself; it only spawns sparks while the ram event is on.
  e->flags &= ~kEffectVisible;
  if (!(events(o) & kEventRam)) {
    // Phase 0 means the event has not been seen yet, so the instance waits. Once it has been seen,
    // its absence ends the instance.
    if (phase(e) != 0) end(e);
    return;
  }
  phase(e) = 1;
  for (const auto& [joint, at] : {std::pair<uint32_t, Vec4>{14, {-100, -40, 0, 1}},
                                  std::pair<uint32_t, Vec4>{23, {100, -40, 0, 1}}}) {
    Vec4 p = fx2::joint_point(o, joint, at);
    // The x and z come from the leg joints but the height from the owner, so the sparks stay at
    // its base level however the legs move.
    p.y = o->position.y;
    fx12_spawn_spark(&p, 3, 0);
  }
}

}  // namespace

void em0d_fx_update(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0:
      casings(e);
      break;
    case 1:
      muzzle_fire(e);
      break;
    case 2:
      muzzle_flare(e);
      break;
    case 3:
      after_smoke(e);
      break;
    case 4:
      smoke_puff(e);
      break;
    case 5:
      vent_jets(e);
      break;
    case 6:
      armour_smoke(e);
      break;
    case 7:
      break_burst(e);
      break;
    case 8:
      dust_cloud(e);
      break;
    case 9:
      ram_sparks(e);
      break;
    default:
      break;
  }
}

void em0d_fx_muzzle_spawn(EnemyObject* enemy, uint32_t side) {
  // Casings and muzzle fire are separate instances for one side. If one cannot be made, the other
  // still runs.
  for (uint8_t kind : {0, 1})
    if (EffectInstance* e = make(kind, 16, kCategory, enemy)) params(e).side = uint8_t(side & 1);
}

// Creates the vent jets of kind 5, which wait for the vent event in the owner's motion, so an
// action may call this as soon as it starts that motion.
void em0d_fx_smoke_spawn(EnemyObject* enemy) { make(5, 2, kVentCategory, enemy); }

void em0d_fx_break_spawn(EnemyObject* enemy, uint32_t stage) {
  // Stages 0 to 5 each have a row in kArmourPoints; 6 and above have none and get the break burst
  // instead.
  if (stage >= 6) {
    make(7, 2, kArmourCategory, enemy);
    return;
  }
  if (EffectInstance* e = make(6, 2, kArmourCategory, enemy)) params(e).stage = uint8_t(stage);
  fx06_spawn_kind_joint(enemy, uint8_t(stage));
}

void em0d_fx_dust_spawn(EnemyObject* enemy, uint32_t side) {
  if (EffectInstance* e = make(8, 6, kCategory, enemy)) params(e).side = uint8_t(side & 1);
}

// act_ram calls this as its running motion starts; the sparks themselves wait for the event in
// that motion.
void em0d_fx_sparks_spawn(EnemyObject* enemy) { make(9, 0, kCategory, enemy); }
