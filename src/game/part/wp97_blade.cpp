// The arena boss's thrown blade (kind 0x97) and its effect family.
#include "game/part/wp97_blade.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/heap.h"
#include "base/rand.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/flow/heap.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wp_em1d_util.h"
#include "game/part/wp_enemy_util.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

// Moves a thrown blade through a line of states and runs the effects that watch it. wp97_throw
// writes the thrower, the goal and the wait into the part's work before its first run, so
// blade_init must leave them alone. blade_main then takes the blade from approach through waiting
// and homing to a hit or a floor blast, a short linger and the end. Bits in frame_flags tell the
// glows what happened, and effects bound to the blade end or stop emitting once it is gone. Each
// effect is stepped through wp97_fx_update.
static_assert(sizeof(BladeWork) <= kBladePartWork);

namespace {

constexpr const char* kModule = "game\\part\\wp97_blade";
constexpr uint8_t kKind = 0x97;
constexpr uint32_t kThrowJoint = 16;
constexpr uint32_t kFloorMask = kCollisionMaskFloors;

enum State : uint8_t { kApproach, kWait, kHoming, kEnd, kFloorBlast, kLinger };

constexpr AttackRecord kBladeTable[] = {
    {0, 5, 280, 20, 8, 1, 1, 6, 1, 0xffffffff, 0x201, 0x10},
    {1, 8, 240, 20, 8, 1, 1, 4, 1, 0xffffffff, 0x601, 0x10},
    kAttackEnd,
};
// This and the next two tables are indexed by difficulty, 0 to 3: frames of tracking the player,
// top speed, and the divisor of the top speed that gives the gain per frame. At 0 the gain is 20 /
// 40 = 0.5, so a launch at 5 reaches 20 in 30 frames.
constexpr int16_t kTrackFrames[4] = {14, 17, 18, 20};
constexpr float kMaxSpeed[4] = {20.0f, 25.0f, 30.0f, 35.0f};
constexpr int16_t kAccelDiv[4] = {40, 40, 40, 40};
// Each approach frame covers a fifth of the distance left, so the blade slows as it nears: 100
// units become 80, then 64, and 10 or less is reached after 11 frames.
constexpr float kApproachFraction = 0.2f, kArrival = 10.0f;
constexpr float kLaunchSpeed = 5.0f;
constexpr uint16_t kFlightFrames = 180, kLingerFrames = 30, kBlastFrames = 20;
constexpr float kOwnerClearance = 80.0f;
constexpr float kShortOfPlayer = 100.0f;

BladeWork* work(GameObject* p) { return wpen::work_of<BladeWork>(p, kModule); }
// The flight velocity is kept in the part's destination field, and the trail effect reads it from
// there as well.
Vec4& velocity(GameObject* p) { return p->destination; }

using wpem1d::difficulty;
using wpem1d::player_state_class;

Vec4 sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0}; }
float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec4 unit(const Vec4& v) {
  const float n = length(v);
  return n > 0.0f ? scaled(v, 1.0f / n) : Vec4{0, 0, 0, 0};
}
Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
float dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
void step_by(Vec4& p, const Vec4& v) {
  p.x += v.x;
  p.y += v.y;
  p.z += v.z;
  p.w = 1.0f;
}

// The thrower while the manager still holds it.
GameObject* thrower_of(BladeWork* w) { return part_object_at(w->thrower); }

void volumes_off(GameObject* p) {
  for (uint32_t i = 0; i < p->hit_volume_count; ++i) p->hit_volumes[i]->active = 0;
}
void volume_on(GameObject* p, uint32_t i, bool on) {
  if (i < p->hit_volume_count) p->hit_volumes[i]->active = on ? 1 : 0;
}
void load_row(PartObject* p, uint32_t row) {
  part_attack_load(p, &p->attack, p->attack_table.get(), row);
}

// ---- The effect family's ids and parameter bytes

constexpr uint32_t kBladeCategory = 0x40200;
// The top byte of each id equals its FxKind. Both glow ids have 0 there, so they share glow_update
// and differ by kVariant.
constexpr uint32_t kGlowId = 0x00ff001a, kGlowBigId = 0x00ff0002, kTrailId = 0x01ff011a,
                   kBurstId = 0x02ff011a, kRingId = 0x03ff001a, kColumnId = 0x04ff011a,
                   kDiscId = 0x05ff0002;
enum FxKind : uint8_t { kGlow, kTrail, kBurst, kRing, kColumn, kDisc };
// Offsets into an effect's parameter bytes, some shared between kinds: kGrowth is one byte for a
// ring, but the column's angle takes bytes 7 and 8, just short of kFade.
enum : uint32_t {
  kParam = 0,      // the blade's number
  kVariant = 1,    // glow, burst: variant; ring: chain parameter
  kChain = 2,      // ring: chain count
  kStarted = 3,    // first frame done
  kColour = 4,     // colour index
  kOwnerGone = 5,  // the blade has gone: no more particles
  kCount = 6,      // ring: frames run; column: frames run
  kGrowth = 7,     // ring: scale growth; column: its start angle (two bytes)
  kFade = 9,       // ring: fade step
  kStrength = 12,  // column: float
};

constexpr uint32_t kColourCycle[16] = {0x386188, 0x365d84, 0x355a80, 0x34567c, 0x335378, 0x324f74,
                                       0x314c70, 0x30486c, 0x2f4569, 0x2f486d, 0x304c71, 0x314f75,
                                       0x325379, 0x33577d, 0x345a81, 0x355e86};
constexpr uint32_t kColourFade[16] = {0x265274, 0x224a6b, 0x1e4363, 0x1a3c5b, 0x173553, 0x15324e,
                                      0x142f4a, 0x132c45, 0x122941, 0x11263c, 0x102338, 0x0f2034,
                                      0x0e1d2f, 0x0d1a2b, 0x0c1726, 0x0b1422};
constexpr uint32_t kLoopSounds[8] = {0x59001d02, 0x5a001d02, 0x5b001d02, 0x5c001d02,
                                     0x5d001d02, 0x5e001d02, 0x5f001d02, 0x60001d02};
constexpr uint32_t kBurstSound = 0x56001d02, kFloorBurstSound = 0x57001d02;
// Frame lists of the data the particles end on (8 of them after their 16 running ones).
constexpr uint32_t kEndLists = 16;

uint32_t rnd(uint32_t mask) { return rand_int32() & mask; }
float rnd() { return float(rand_real2()); }
uint32_t keep_alpha(uint32_t colour, uint32_t rgb) { return (colour & 0xff000000u) | rgb; }

// Rings and bursts pass a null blade so that they outlast it; the other effects are bound to the
// blade and look it up through live_owner. Callers must accept null when no effect could be made.
EffectInstance* fx_new(uint32_t id, uint32_t category, GameObject* blade) {
  EffectInstance* e = effect_create(id, category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wp97_fx_update);
  e->owner2 = blade;
  if (blade != nullptr) e->parameters[kParam] = blade->number;
  return e;
}
using wpem1d::live_owner;
float& fx_float(EffectInstance* e, uint32_t at) { return wpem1d::fx_field<float>(e, at); }
uint16_t& fx_u16(EffectInstance* e, uint32_t at) { return wpem1d::fx_field<uint16_t>(e, at); }
bool first_frame(EffectInstance* e) {
  if (e->parameters[kStarted] != 0) return false;
  e->parameters[kStarted] = 1;
  return true;
}

// ---- The particles

// A type-5 pool entry: the sprite, its motion and what the step reads. The life bytes of the
// head carry the alpha (life), its maximum and step, the state and the countdown (hold); the
// family byte the particle flags, the family word the colour index (low) and the scale step.
struct BladeParticle {
  SpriteParticle s;
  Vec4 velocity, acceleration;
};
static_assert(sizeof(BladeParticle) == 80);
constexpr uint8_t kParticleToEnd = 0x20, kParticleMoves = 0x40, kParticleCycles = 0x80;
constexpr uint8_t kParticleFlags = kParticleToEnd | kParticleMoves | kParticleCycles;
// The frames left of the particle's current frame record.
uint8_t& frames_left(BladeParticle* b) { return b->s.pad17; }
uint8_t colour_index(const BladeParticle* b) { return uint8_t(b->s.head.family_word); }
void set_colour_index(BladeParticle* b, uint32_t i) {
  // The high byte is the scale step and must survive: step 12 with index 5 reads 0x0c05, and only
  // the 05 is replaced.
  b->s.head.family_word = uint16_t((b->s.head.family_word & 0xff00) | (i & 0xff));
}
uint8_t scale_step(const BladeParticle* b) { return uint8_t(b->s.head.family_word >> 8); }

ParticlePool* pool_of(EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  return pool != nullptr && pool->entry_size >= sizeof(BladeParticle) ? pool : nullptr;
}
bool make_pool(EffectInstance* e, uint16_t count) {
  if (particle_pool_create(e, 5, count) == 0) return false;
  e->flags |= kEffectVisible;
  return pool_of(e) != nullptr;
}

// An alpha_step of 0 with alpha equal to alpha_max shows the particle at full strength at once;
// alpha 0 with a step fades it in.
struct ParticleLook {
  Vec4 position, velocity, acceleration;
  uint8_t alpha, alpha_step, alpha_max;
  uint16_t scale;
  uint8_t scale_step, countdown;
};
BladeParticle* particle_add(EffectInstance* e, ParticlePool* pool, const ParticleLook& look) {
  auto* b = reinterpret_cast<BladeParticle*>(particle_alloc(pool));
  if (b == nullptr) return nullptr;
  SpriteParticle& s = b->s;
  s.head.life = look.alpha;
  s.head.fade_in_step = look.alpha_step;
  s.head.life_max = look.alpha_max;
  s.head.life_state = 0;
  s.head.hold = look.countdown;
  s.head.family_byte = kParticleFlags;
  s.head.family_word = uint16_t(uint32_t(look.scale_step) << 8 | rnd(15));
  s.turned = 1;
  s.blend = 0;
  s.scale = look.scale;
  s.rotation = uint16_t(rnd(0xfff));
  s.position = look.position;
  // The colour index is read back from the family word, so that word must be set first.
  s.colour = uint32_t(look.alpha) << 24 | kColourCycle[colour_index(b)];
  b->velocity = look.velocity;
  b->acceleration = look.acceleration;
  if (!fx11::particle_frame_set(e, &s, rnd(15), frames_left(b))) s.frame = nullptr;
  return b;
}

// One frame of a particle; false when it has ended.
bool particle_step(EffectInstance* e, BladeParticle* b) {
  SpriteParticle& s = b->s;
  ParticleEntry& h = s.head;
  if (s.frame.get() != nullptr && !fx11::particle_frame_step(e, &s, frames_left(b))) return false;
  const bool gone = e->parameters[kOwnerGone] != 0;
  bool to_end = false;
  // State 0 goes on to state 1, which counts hold down, and state 2 plays the closing list. With
  // hold 4 the first step enters state 1 and the fifth switches lists; once the blade is gone,
  // state 1 switches at once.
  if (h.life_state == 0) {
    if ((h.family_byte & kParticleToEnd) || gone) {
      if (h.hold == 0)
        to_end = true;
      else
        h.life_state = 1;
    }
  } else if (h.life_state == 1) {
    if (h.hold > 0) --h.hold;
    to_end = h.hold == 0 || gone;
  }
  if (to_end) {
    // Picks one of lists 16 to 23. Dropping the cycle flag moves the colour to the fading table,
    // starting at one of its first four entries.
    if (!fx11::particle_frame_set(e, &s, kEndLists + rnd(7), frames_left(b))) s.frame = nullptr;
    h.family_byte = uint8_t(h.family_byte & ~kParticleCycles);
    h.life_state = 2;
    set_colour_index(b, rnd(3));
  }
  if (h.family_byte & kParticleMoves) {
    step_by(s.position, b->velocity);
    b->velocity = Vec4{b->velocity.x + b->acceleration.x, b->velocity.y + b->acceleration.y,
                       b->velocity.z + b->acceleration.z, 0};
  }
  if (h.fade_in_step != 0)
    h.life = uint8_t(std::min<uint32_t>(h.life + h.fade_in_step, h.life_max));
  s.scale = uint16_t(s.scale + scale_step(b));
  const uint8_t i = colour_index(b);
  if (h.family_byte & kParticleCycles) {
    set_colour_index(b, (i + 1) & 15);
    s.colour = uint32_t(h.life) << 24 | kColourCycle[(i + 1) & 15];
  } else {
    s.colour = uint32_t(h.life) << 24 | kColourFade[std::min<uint8_t>(i, 15)];
    if (i < 16) set_colour_index(b, i + 1u);
  }
  return true;
}

// Steps every particle; the number left.
uint32_t particles_step(EffectInstance* e, ParticlePool* pool) {
  uint32_t live = 0;
  // Freeing returns the next index, so a particle can be removed in mid-walk; a live one's link is
  // read after its step.
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    ParticleEntry* h = particle_entry(pool, i);
    if (!particle_step(e, reinterpret_cast<BladeParticle*>(h))) {
      i = particle_free(pool, h);
      continue;
    }
    ++live;
    i = h->next;
  }
  return live;
}

// ---- The effects

void ring_spawn(const Vec4& at, uint32_t category, uint8_t parameter, uint8_t chain) {
  if (EffectInstance* r = fx_new(kRingId, category, nullptr)) {
    r->position = at;
    r->parameters[kVariant] = parameter;
    r->parameters[kChain] = chain;
  }
}

void glow_update(EffectInstance* e) {
  GameObject* blade = live_owner(e);
  const uint32_t reported = blade != nullptr ? blade->frame_flags : 0;
  // The glow ends as soon as the blade reports a hit, the floor or a stop, although the part
  // itself still lingers.
  if (blade == nullptr || (reported & (kBladeStruck | kBladeFloor | kBladeStopped))) {
    fx11::kill(e);
    return;
  }
  const bool big = e->parameters[kVariant] != 0;
  if (first_frame(e)) {
    e->flags |= kEffectVisible;
    effect_frame_list(e, big ? 0 : rnd(7));
    e->colour = (big ? 0x50u : 0x70u) << 24;
    e->scale = big ? 24 : 12;
    if (!big) e->blend = 3;
    e->rotation = uint16_t(rnd(0xfff));
    e->parameters[kColour] = uint8_t(rnd(15));
  } else if (big) {
    // Both glows grow for 30 frames: the big one from 24 to 384 by 12, the small one from 12 to
    // 192 by 6.
    e->scale = uint16_t(std::min(e->scale + 12, 384));
  } else {
    e->scale = uint16_t(std::min(e->scale + 6, 192));
    // Only the small glow answers the launch bit, so the pair does not start two trails.
    if ((reported & kBladeLaunched) != 0)
      if (EffectInstance* t = fx_new(kTrailId, e->category, blade))
        t->parameters[kParam] = e->parameters[kParam];
  }
  e->position = blade->position;
  const uint8_t c = uint8_t((e->parameters[kColour] + 1) & 15);
  e->parameters[kColour] = c;
  e->colour = keep_alpha(e->colour, kColourCycle[c]);
}

void trail_update(EffectInstance* e) {
  GameObject* blade = live_owner(e);
  const uint32_t sound = kLoopSounds[e->parameters[kParam] & 7];
  if (first_frame(e)) {
    if (blade == nullptr || !make_pool(e, 60)) {
      fx11::kill(e);
      return;
    }
    e->position = blade->position;
    e->velocity = velocity(blade);
    se_request(sound, int32_t(emu::to_addr(e)), &e->position, 0, 0, 0, 0);
    return;
  }
  ParticlePool* pool = pool_of(e);
  if (pool == nullptr) {
    fx11::kill(e);
    return;
  }
  if (blade != nullptr && e->parameters[kOwnerGone] == 0) {
    e->prev_position = e->position;
    e->position = blade->position;
    e->velocity = velocity(blade);
    const Vec4 back = sub(e->prev_position, e->position);
    // The blade's last step is filled with particles from its new position back towards the old,
    // more of them the longer its level distance: 30 units give 2 + 4 = 6, spaced at sixths of the
    // way.
    const uint32_t n = 2 + uint32_t(0.15f * std::sqrt(back.x * back.x + back.z * back.z));
    for (uint32_t i = 0; i < n; ++i) {
      const float t = float(i) / float(n);
      ParticleLook look{};
      look.position = Vec4{e->position.x + back.x * t + (rnd() - 0.5f) * 8,
                           e->position.y + back.y * t + (rnd() - 0.5f) * 4,
                           e->position.z + back.z * t + (rnd() - 0.5f) * 8, 1};
      look.velocity = scaled(e->velocity, 0.5f + 0.2f * rnd());
      look.acceleration = scaled(look.velocity, -0.03f);
      look.alpha = uint8_t(0x30 + rnd(7));
      look.alpha_max = look.alpha;
      look.scale = uint16_t(0xc0 + rnd(0x7f));
      look.scale_step = uint8_t(12 + rnd(7));
      look.countdown = uint8_t(4 + rnd(3));
      particle_add(e, pool, look);
    }
    se_request(sound, int32_t(emu::to_addr(e)), &e->position, 4, 0, 0, 0);
  } else if (e->parameters[kOwnerGone] == 0) {
    // Set once, so the sound is stopped once. particle_step reads the flag to send running
    // particles to their closing lists.
    e->parameters[kOwnerGone] = 1;
    se_stop(sound, int32_t(emu::to_addr(e)));
  }
  // The effect outlives the blade until its last particle has gone.
  if (particles_step(e, pool) == 0 && e->parameters[kOwnerGone] != 0) fx11::kill(e);
}

void burst_particles(EffectInstance* e, ParticlePool* pool, uint8_t variant) {
  const uint32_t count = pool->count;
  Mat4 onto;
  // Turns the y axis onto the burst's direction. Each particle's own turn is applied first, then
  // this one.
  calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0}, unit(e->velocity));
  for (uint32_t i = 0; i < count; ++i) {
    const bool odd = (i & 1) != 0;
    int32_t pitch, heading;
    // Angles count 4096 to a turn. On the floor the pitches lie from -1023 to -1, two particles to
    // a heading sector. Otherwise they cover both signs, four to a sector: i = 13 gets a pitch of
    // -512 to -1 and a heading of 1536 to 2047.
    if (variant == 1) {
      pitch = odd ? int32_t(rnd(511)) - 512 : -512 - int32_t(rnd(511));
      heading = int32_t(((i / 2) % 8) * 512 + rnd(511));
    } else {
      pitch = ((i & 2) ? 512 : -512) + (odd ? int32_t(rnd(511)) : -int32_t(rnd(511)));
      heading = int32_t(((i / 4) % 8) * 512 + rnd(511));
    }
    Mat4 turn;
    calc_rot_matrix_zxy(turn, AngleVec{int16_t(pitch), int16_t(heading), 0});
    const float speed = variant == 2 ? 4.0f + 2.0f * rnd() : 5.0f + 2.5f * rnd();
    const Vec4 v = wpen::turned(onto, wpen::turned(turn, Vec4{0, 0, speed, 0}));
    ParticleLook look{};
    look.position = e->position;
    look.velocity = Vec4{v.x, v.y, v.z, 0};
    look.acceleration = scaled(look.velocity, -0.02f);
    look.alpha_step = uint8_t(0x10 + rnd(3));
    look.alpha_max = uint8_t(0x30 + rnd(7));
    look.scale = uint16_t((variant == 2 ? 96 : 128) + rnd(63));
    look.scale_step = uint8_t(look.scale / 16 + 1);
    look.countdown = uint8_t(6 + rnd(3));
    particle_add(e, pool, look);
  }
}

void burst_update(EffectInstance* e) {
  const uint8_t variant = e->parameters[kVariant];
  if (first_frame(e)) {
    const uint16_t n = variant == 0   ? uint16_t(112 + rnd(15))
                       : variant == 1 ? uint16_t(80 + rnd(15))
                                      : uint16_t(64 + rnd(7));
    if (!make_pool(e, n)) {
      fx11::kill(e);
      return;
    }
    burst_particles(e, pool_of(e), variant);
    // A count of 10 makes eleven rings in all, since each ring starts its successor with one less
    // until 0.
    ring_spawn(e->position, e->category, 0, 10);
    se_request(variant == 1 ? kFloorBurstSound : kBurstSound, int32_t(emu::to_addr(e)),
               &e->position, 0, 0, 0, 0);
  }
  ParticlePool* pool = pool_of(e);
  if (pool == nullptr || particles_step(e, pool) == 0) fx11::kill(e);
}

void ring_update(EffectInstance* e) {
  const uint8_t parameter = e->parameters[kVariant];
  if (first_frame(e)) {
    e->flags |= kEffectVisible;
    effect_frame_list(e, 0);
    e->colour = uint32_t(0x70 + rnd(15)) << 24;
    e->rotation = uint16_t(rnd(0xfff));
    e->blend = 3;
    e->draw_kind = 1;
    e->parameters[kColour] = uint8_t(rnd(15));
    e->parameters[kFade] = uint8_t(0x10 + rnd(3));
    e->scale = uint16_t(parameter == 0 ? 0xa0 + rnd(31) : 0xc0 + rnd(31));
    e->parameters[kGrowth] = uint8_t(parameter == 0 ? 40 + rnd(7) : 48 + rnd(7));
  } else if (e->parameters[kCount]++ == 0 && e->parameters[kChain] > 0) {
    ring_spawn(e->position, e->category, 0, uint8_t(e->parameters[kChain] - 1));
  }
  const uint8_t alpha = fx11::alpha(e), fade = e->parameters[kFade];
  // Tested before the subtraction so the alpha cannot go below zero. From 112 with a fade of 16,
  // six updates lower it to 16 and the seventh ends the ring.
  if (alpha <= fade) {
    fx11::kill(e);
    return;
  }
  const uint8_t c = uint8_t((e->parameters[kColour] + 2) & 15);
  e->parameters[kColour] = c;
  e->colour = uint32_t(alpha - fade) << 24 | kColourCycle[c];
  e->scale = uint16_t(e->scale + e->parameters[kGrowth]);
}

void column_update(EffectInstance* e) {
  GameObject* blade = live_owner(e);
  if (first_frame(e)) {
    if (blade == nullptr || !make_pool(e, 240)) {
      fx11::kill(e);
      return;
    }
    fx_u16(e, kGrowth) = uint16_t(rnd(0xfff));
    fx_float(e, kStrength) = 1.0f;
    if (EffectInstance* d = fx_new(kDiscId, e->category, blade)) {
      d->position = e->position;
      d->velocity = e->velocity;
    }
  }
  ParticlePool* pool = pool_of(e);
  if (pool == nullptr) {
    fx11::kill(e);
    return;
  }
  if (blade == nullptr) e->parameters[kOwnerGone] = 1;
  if (e->parameters[kOwnerGone] == 0) {
    float& strength = fx_float(e, kStrength);
    uint16_t& angle = fx_u16(e, kGrowth);
    const uint32_t n = 8 + rnd(3);
    for (uint32_t i = 0; i < n; ++i) {
      const float r = 30 + 10 * rnd();
      // Strength falls by 0.04 a frame, so new particles rise ever more slowly: 10 to 15 units a
      // frame at first, about a fifth of that after 20 frames.
      const float rise = (10 + 5 * rnd()) * strength;
      ParticleLook look{};
      look.position = Vec4{e->position.x + r * calc_sin(angle), e->position.y + 20,
                           e->position.z + r * calc_cos(angle), 1};
      look.velocity = Vec4{0, rise, 0, 0};
      look.acceleration = Vec4{0, -0.03f * rise, 0, 0};
      look.alpha_max = uint8_t(0x28 + rnd(7));
      look.alpha_step = uint8_t(look.alpha_max / 4);
      look.scale = uint16_t(0x100 + rnd(0x7f));
      look.countdown = uint8_t(2 + rnd(1));
      particle_add(e, pool, look);
      angle = uint16_t((angle + 64 + rnd(63)) & 0xfff);
    }
    if (strength > 0.04f) strength -= 0.04f;
    if ((e->parameters[kCount]++ & 1) != 0)
      ring_spawn(Vec4{e->position.x, e->position.y + 10, e->position.z, 1}, e->category, 1, 0);
  }
  if (particles_step(e, pool) == 0 && e->parameters[kOwnerGone] != 0) fx11::kill(e);
}

void disc_update(EffectInstance* e) {
  GameObject* blade = live_owner(e);
  if (first_frame(e)) {
    void* block = blade != nullptr ? heap_alloc(game_heap(), 64, 16) : nullptr;
    if (block == nullptr) {
      fx11::kill(e);
      return;
    }
    e->buffer = emu::to_addr(block);
    e->flags |= kEffectVisible | kEffectCornerQuad;
    e->draw_kind = 6;
    // Raised before the corners are built, so the square lies 3 units above the given point. The
    // velocity field carries the floor normal here, not a motion.
    e->position.y += 3;
    wpem1d::floor_square(static_cast<Vec4*>(block), e->position, e->velocity, int32_t(rnd(0xfff)),
                         200);
    e->parameters[kColour] = uint8_t(rnd(15));
    e->colour = 0;
  }
  uint32_t alpha = fx11::alpha(e);
  // While the blade lives, alpha climbs 32, 64, 96, 112 and stays there. Afterwards it drops by 16
  // a frame, and the disc ends once 16 or less is left.
  if (blade != nullptr) {
    alpha = std::min<uint32_t>(alpha + 32, 112);
  } else {
    if (alpha <= 16) {
      fx11::kill(e);
      return;
    }
    alpha -= 16;
  }
  const uint8_t c = uint8_t((e->parameters[kColour] + 2) & 15);
  e->parameters[kColour] = c;
  e->colour = alpha << 24 | kColourCycle[c];
}

// ---- The blade

void glows_spawn(GameObject* p) {
  for (uint32_t id : {kGlowId, kGlowBigId})
    if (EffectInstance* e = fx_new(id, kBladeCategory, p)) {
      e->parameters[kVariant] = id == kGlowBigId;
      e->position = p->position;
    }
}

// Type 0 is a hit dealt after launch, 1 a hit taken, 2 the floor, and 3 a hit dealt before launch.
// The first two throw particles back against the flight, the floor uses its normal, and the last
// uses the blade's heading. Only the floor adds a column, bound to the blade so that it emits
// while the part lingers.
void burst(GameObject* p, uint32_t type, const Vec4& direction, const Vec4& at) {
  Vec4 d = unit(direction);
  uint8_t variant = 2;
  if (type == 0 || type == 1) {
    d = scaled(d, -1.0f);
    variant = type == 0 ? 0 : 2;
  } else if (type == 2) {
    variant = 1;
  } else {
    d = Vec4{calc_sin(p->angles.y), 0, calc_cos(p->angles.y), 0};
  }
  if (EffectInstance* e = fx_new(kBurstId, kBladeCategory, nullptr)) {
    e->position = Vec4{at.x, at.y, at.z, 1};
    e->velocity = d;
    e->parameters[kVariant] = variant;
  }
  if (type == 2)
    if (EffectInstance* c = fx_new(kColumnId, kBladeCategory, p)) {
      c->position = Vec4{at.x, at.y, at.z, 1};
      c->velocity = direction;
    }
}

void blade_init(PartObject* p) {
  BladeWork* w = work(p);
  p->flags |= 0x4;
  // All three volumes hang on this frame. It is not turned later; blade_main only moves its last
  // row to the blade's position.
  Vu0IdentityMatrix(w->frame);
  w->frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1};
  const Vec4 origin{0, 0, 0, 1}, top{0, 100, 0, 1};
  hit_volume_setup(p, 0, 1, 2, &w->frame, 50, &origin, 50, &origin, 2, 1);
  hit_volume_setup(p, 1, 2, 2, &w->frame, 50, &origin, 50, &top, 2, 1);
  hit_volume_setup(p, 2, 1, 1, &w->frame, 60, &origin, 60, &origin, 0, 0);
  p->attack_table = part_table_copy(kBladeTable);
  load_row(p, 0);
  // Slot 2 alone is on during the approach; slot 0 joins on arrival, and slot 1 is kept for the
  // floor blast.
  volume_on(p, 0, false);
  volume_on(p, 1, false);
  volume_on(p, 2, true);
  glows_spawn(p);
  part_go_routine(p, kRoutineMain);
  // Marks a blade not yet launched. launch sets it to 0, which is how blade_main tells the two
  // kinds of hit apart.
  w->aux_flag = 3;
}

void home_point_refresh(PartObject* p, BladeWork* w, uint8_t diff) {
  GameObject* player = obj_player();
  if (player == nullptr) return;
  w->home_point = player->position;
  const int32_t cls = diff <= 1 ? player_state_class(player) : 0;
  // On difficulties 0 and 1, in these two player states, the aim falls 100 units short on the
  // blade's side: with the player at x 0 and the blade at x 500, it is x 100. A blade straight
  // overhead gives no direction and aims at the player.
  if (cls == 7 || cls == 8) {
    Vec4 toward = sub(p->position, player->position);
    toward.y = 0;
    toward = unit(toward);
    w->home_point = Vec4{player->position.x + toward.x * kShortOfPlayer, player->position.y,
                         player->position.z + toward.z * kShortOfPlayer, 1};
  }
  w->home_point.w = 1;
}

void accelerate(Vec4& v, float top, int16_t divisor) {
  const float speed = length(v);
  // A blade at or above the top speed is left alone, not slowed. From 5 with top 20 and divisor 40
  // the speed becomes 5.5; a zero velocity stays zero.
  if (speed >= top || divisor == 0) return;
  const float next = std::min(speed + top / float(divisor), top);
  v = speed > 0.0f ? scaled(v, next / speed) : v;
}

void keep_off_owner(PartObject* p, BladeWork* w) {
  const GameObject* t = thrower_of(w);
  if (t == nullptr) return;
  const float dx = p->position.x - t->position.x, dz = p->position.z - t->position.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // Only the level distance counts. An offset of (30, 40) is 50 units, so the blade is moved out
  // to (48, 64); at 0 there is no direction to push in.
  if (d >= kOwnerClearance || d <= 0.0f) return;
  p->position.x = t->position.x + dx / d * kOwnerClearance;
  p->position.z = t->position.z + dz / d * kOwnerClearance;
}

void launch(PartObject* p, BladeWork* w, uint8_t diff) {
  const GameObject* player = obj_player();
  const int32_t a = player != nullptr ? angle_of_points(p->position.x, p->position.z,
                                                        player->position.x, player->position.z)
                                      : p->angles.y;
  // Mostly upwards: the unit vector is about (0, 0.894, 0.447), so at speed 5 the blade starts
  // with 4.47 up and 2.24 towards the player.
  const Vec4 n = unit(Vec4{0, 1, 0.5f, 0});
  velocity(p) = Vec4{n.z * calc_sin(a) * kLaunchSpeed, n.y * kLaunchSpeed,
                     n.z * calc_cos(a) * kLaunchSpeed, 0};
  w->timer0 = kFlightFrames;
  w->timer1 = uint16_t(kTrackFrames[diff]);
  p->frame_flags |= kBladeLaunched;
  w->aux_flag = 0;
  p->state = kHoming;
}

void homing(PartObject* p, BladeWork* w, uint8_t diff) {
  if (w->timer0 == 0 || --w->timer0 == 0) {
    p->state = kEnd;
    return;
  }
  // Once this timer runs out the home point is frozen, and the blade keeps bending towards that
  // spot and no longer towards the player.
  if (w->timer1 != 0) {
    --w->timer1;
    home_point_refresh(p, w, diff);
  }
  Vec4& v = velocity(p);
  accelerate(v, kMaxSpeed[diff], kAccelDiv[diff]);
  wp97_steer(p->position, w->home_point, v, 1.0f);
  step_by(p->position, v);
  keep_off_owner(p, w);
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->prev_position, p->position, kFloorMask, &hit, &normal)) {
    // The blade is put on the point it met, so the burst, the column and the blast volume start
    // from the floor. The volumes are swapped on the next frame, in kFloorBlast.
    p->position = Vec4{hit.x, hit.y, hit.z, 1};
    burst(p, 2, normal, p->position);
    p->frame_flags |= kBladeFloor;
    p->state = kFloorBlast;
  }
}

void blade_main(PartObject* p) {
  BladeWork* w = work(p);
  const uint8_t diff = difficulty();
  // Checked before the state switch, so the first linger frame is already counted in this call. A
  // hit dealt takes precedence over one taken.
  if (p->hits_dealt != 0 || p->hits_taken != 0) {
    const Vec4 back = velocity(p);
    if (p->hits_dealt != 0) {
      const bool homing_hit = w->aux_flag == 0;
      burst(p, homing_hit ? 0 : 3, back, p->position);
      p->frame_flags |= homing_hit ? kBladeStruck : kBladeStopped;
    } else {
      burst(p, 1, back, p->position);
      p->frame_flags |= kBladeStopped;
    }
    volumes_off(p);
    w->timer0 = kLingerFrames;
    p->state = kLinger;
  }
  switch (p->state) {
    case kApproach: {
      const Vec4 d = sub(w->goal, p->position);
      const float dist = length(d);
      if (dist <= kArrival) {
        volume_on(p, 0, true);
        p->state = kWait;
      } else {
        velocity(p) = scaled(unit(d), dist * kApproachFraction);
        step_by(p->position, velocity(p));
      }
      break;
    }
    case kWait:
      // The wait begins only on arrival, since the approach leaves timer0 alone; a wait of 0
      // launches on the first frame here.
      if (w->timer0 != 0)
        --w->timer0;
      else
        launch(p, w, diff);
      break;
    case kHoming:
      homing(p, w, diff);
      break;
    case kFloorBlast:
      // A single frame that swaps the flight's attack row and volumes for the blast's. They stay
      // on for 20 frames, this one included, unless a hit cuts them short.
      load_row(p, 1);
      volume_on(p, 0, false);
      volume_on(p, 1, true);
      volume_on(p, 2, false);
      w->timer0 = kBlastFrames;
      p->state = kLinger;
      break;
    case kLinger:
      if (w->timer0 == 0 || --w->timer0 == 0) p->state = kEnd;
      break;
    default:
      break;
  }
  if (p->state == kEnd) {
    volumes_off(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  w->frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1};
  // The angle back to the previous position, turned by half of 4096, is the heading of travel: 512
  // gives 2560. The mask keeps it within 0 to 4095.
  p->angles.y =
      int16_t((obj_angle_to_point(p, p->prev_position.x, p->prev_position.z) - 2048) & 0xfff);
  hit_volume_update(p);
}

}  // namespace

void wp97_run(GameObject* part) { part_kind_step(part, blade_init, blade_main); }

GameObject* wp97_throw(GameObject* thrower, const Vec4& goal, uint16_t wait) {
  PartObject* p = part_spawn(thrower, kKind, 0, 0xff, 0, 0);
  if (p == nullptr) return nullptr;
  BladeWork* w = work(p);
  w->thrower = emu::to_addr(thrower);
  p->position = wpen::joint_point(thrower, kThrowJoint);
  w->goal = Vec4{goal.x, goal.y, goal.z, 1};
  p->fixed_direction = 1;
  // Measured from the part's position, so it has to follow the move to the throwing joint.
  p->angles.y = int16_t(obj_angle_to_point(p, goal.x, goal.z));
  w->timer0 = wait;
  return p;
}

void wp97_steer(const Vec4& pos, const Vec4& point, Vec4& vel, float limit) {
  const Vec4 d = sub(point, pos);
  const float speed = length(vel), reach = length(d);
  if (speed <= 0.0f || reach <= 0.0f) return;
  const Vec4 nv = scaled(vel, 1.0f / speed), nd = scaled(d, 1.0f / reach);
  // Rounding can push the product of two unit vectors just past 1, where acos has no result.
  const float c = std::clamp(dot(nv, nd), -1.0f, 1.0f);
  Vec4 axis = cross(vel, d);
  int32_t angle = angle12(std::acos(c));
  if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) {
    // On the line to the point: straight at it needs no turn; straight away from it any axis
    // across the flight serves for the half turn.
    if (c >= 0.0f) return;
    axis = nv.y == 1.0f || nv.y == -1.0f ? Vec4{1, 0, 0, 0} : Vec4{0, 1, 0, 0};
    angle = kAngleHalf;
  }
  axis = unit(axis);
  // The turn is at most the angle whose tangent is limit / speed, so a faster blade turns less:
  // with limit 1, about 129 units of 4096 at speed 5 but 33 at speed 20. A smaller remaining angle
  // is taken whole, so the blade does not swing past.
  const int32_t turn = std::min<int32_t>(angle, angle12(std::atan2(limit, speed)));
  // About the unit axis k: v cos t + (k x v) sin t + k (k . v)(1 - cos t).
  const float ct = calc_cos(turn), st = calc_sin(turn);
  const Vec4 kv = cross(axis, vel);
  const float along = dot(axis, vel) * (1.0f - ct);
  // A rotation keeps the length, so steering leaves the speed to accelerate.
  vel = Vec4{vel.x * ct + kv.x * st + axis.x * along, vel.y * ct + kv.y * st + axis.y * along,
             vel.z * ct + kv.z * st + axis.z * along, 0};
}

void wp97_fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  switch (fx11::kind_of(e)) {
    case kGlow:
      glow_update(e);
      break;
    case kTrail:
      trail_update(e);
      break;
    case kBurst:
      burst_update(e);
      break;
    case kRing:
      ring_update(e);
      break;
    case kColumn:
      column_update(e);
      break;
    case kDisc:
      disc_update(e);
      break;
    default:
      fx11::kill(e);
      break;
  }
}
