// Family 25's main, its spawners and its kinds: the spiral emitters and their sparks, the fire
// fountain and its particles, the flame puffs and rings of fire, the sweep trails, the flash
// rings, the flame spray and the embers.
#include "game/effect2/fx25.h"

#include <algorithm>
#include <cmath>

#include "class/c_motion_services.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/object/collision_probe.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

using fx2::Rand;

// Runs the fire effects of a weapon's hits and swings. Emitters such as the spiral, fountain and
// spray create short-lived pieces in successive calls, handing them a start position, variant or
// counter to read at their own set-up. Most routines set up while kState is 0 and then grow or
// fade until they kill themselves. The sweep differs: it keeps its particles in a pool and steps
// them through a callback that finds the instance in a file-wide pointer. Variants 0 to 2 choose
// rows in the tables, and wherever a row is looked up the index is clamped.
constexpr uint8_t kFamily = 25;
enum Kind : uint8_t {
  kSpiral,
  kSpark,
  kFountain,
  kFire,
  kPuff,
  kRing,
  kSweep,
  kJointFlame,
  kFlash,
  kSpray,
  kSprayPuff,
  kEmberEmitter,
  kEmber,
  kEmberSingle,
  kEmberDrift,
};

constexpr uint32_t kStruckCategory = 0x240400;
constexpr uint32_t kPlayerCategory = 0x210400;
constexpr uint32_t kStruckSound = 0x1b001104;
constexpr uint32_t kFountainSounds[3] = {0x28001104, 0x29001104, 0x2a001104};
// The kinds OR these in rather than assign them, so flags set by the creator survive.
constexpr uint16_t kMoving =
    kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;
constexpr uint32_t kFlameColour = 0xbd3c6ce1;
constexpr uint32_t kSweeping = 0x100000;  // the player's action flag while the blade sweeps
constexpr uint32_t kFlameHeld = 0x04;     // the owner's hit-state bit that holds a joint flame
constexpr uint8_t kTopVariant = 2;
constexpr uint8_t kWeaponSlot = 3;

// Parameter slots.
constexpr uint32_t kCounter = 0, kCount1 = 1, kVariant = 2, kIndex = 3, kRadiusX = 4, kRadiusZ = 8;

// x and z give the starting radius, angle_step the turn per call, rise the first upward speed and
// factor its multiplier per call. delay is the number of calls spent waiting before the spiral
// appears.
struct SpiralRow {
  float x, z;
  int16_t angle_step;
  float rise, factor;
  uint8_t delay;
};
// The second spiral starts on the opposite side in x and the third also turns the other way; the
// delays stagger them by five calls.
constexpr SpiralRow kSpirals[3] = {
    {100, 100, 80, 12.0f, 0.99f, 0},
    {-100, 100, 80, 12.0f, 0.99f, 5},
    {-100, 100, -80, 12.0f, 0.99f, 10},
};

// length runs along the weapon joint's Z axis and is shared out among count emitters. fast is the
// number of particles per call when the blade moves quickly. The masks limit random additions, so
// they should be one less than a power of two.
struct SweepRow {
  float length;
  uint16_t size, size_mask;
  uint32_t count;
  uint8_t fast;
  uint32_t frame_mask;
};
constexpr SweepRow kSweeps[3] = {
    {60.0f, 224, 63, 3, 2, 15},
    {80.0f, 224, 63, 4, 2, 15},
    {120.0f, 256, 63, 5, 2, 15},
};

// drag multiplies the launch velocity to give a constant acceleration, so it must be negative to
// slow the flame. growth is added to the size in each call.
struct FountainRow {
  uint16_t children, size, growth, size_mask;
  float rise, horizontal, vertical, drag;
  uint32_t frame_mask;
};
constexpr FountainRow kFountains[3] = {
    {3, 304, 15, 31, 25.0f, 50.0f, 0.0f, -0.05f, 15},
    {3, 336, 15, 127, 25.0f, 70.0f, 0.0f, -0.04f, 15},
    {3, 384, 15, 127, 23.0f, 120.0f, 0.0f, -0.023f, 3},
};
// Counters 0 to 22 get the full number of children and 23 to 29 get one, so a fountain makes at
// most 23 x 3 + 7 = 76 flames.
constexpr uint8_t kFountainBusy = 22, kFountainLife = 30;
constexpr uint8_t kSprayLife = 21;
constexpr uint8_t kSweepLinger = 16;

uint8_t variant_of(const EffectInstance* e) {
  return std::min<uint8_t>(e->parameters[kVariant], kTopVariant);
}
Vec4 plus(const Vec4& p, float x, float y, float z) { return Vec4{p.x + x, p.y + y, p.z + z, p.w}; }

// A moving flame puff, turned at random, growing from nothing.
void flame_start(EffectInstance* e, int16_t depth_bias) {
  e->flags |= kMoving;
  fx2::sprite_setup(e, 1, kFlameColour, depth_bias);
  e->rotation = uint16_t(Rand::range(0, 4095));
  e->scale = 0;
  effect_frame_list(e, 5);
}

// The alpha falls by `big` while above `above`, by 2 while above 2, else by 1; it ends at 0.
void flame_fade(EffectInstance* e, int32_t big, int32_t above) {
  // From 189 with steps of 10 above 9, 18 steps leave 9, then 7, 5, 3, 1 and 0 follow: 23 calls.
  // With steps of 8 above 7 it takes 26.
  const int32_t a = fx2::alpha(e);
  const int32_t n = a - (a > above ? big : a > 2 ? 2 : 1);
  fx2::set_alpha(e, std::max(n, 0));
  if (n <= 0) fx2::kill(e);
}

void spiral(EffectInstance* e) {
  GameObject* owner = fx2::owner_of(e);
  if (fx2::leaving(owner)) return fx2::kill(e);
  const SpiralRow& row = kSpirals[std::min<uint8_t>(e->parameters[kIndex], 2)];
  if (e->state[fx2::kState] == 0) {
    // A delay of 5 uses up five calls with nothing made; the sixth goes on to set-up.
    if (e->parameters[kCounter] < row.delay) {
      ++e->parameters[kCounter];
      return;
    }
    // The emitter's alpha is its lifetime: from 127, 31 steps of 4 leave 3 and three steps of 1
    // end it, 34 calls and up to 68 sparks.
    fx2::set_alpha(e, 127);
    e->scale = uint16_t(384 + Rand::range(0, 63));
    e->velocity.y = row.rise;
    fx2::set_param_float(e, kRadiusX, row.x);
    fx2::set_param_float(e, kRadiusZ, row.z);
    e->state[fx2::kState] = 1;
  }
  const Vec4 r = fx2::turn_y(
      Vec4{fx2::param_float(e, kRadiusX), 0, fx2::param_float(e, kRadiusZ), 0}, e->angle_y);
  // prev_position is the fixed centre of the orbit, filled in by struck_burst. Overwriting it here
  // would make the spiral wander. Only the height accumulates.
  e->position.x = e->prev_position.x + r.x;
  e->position.z = e->prev_position.z + r.z;
  e->position.y += e->velocity.y;
  e->angle_y = int16_t(e->angle_y + row.angle_step);
  e->scale = uint16_t(e->scale + 1);
  // The climb slows by 1% per call, 12 to 11.88 and so on, and the floor of 2 keeps it from
  // stalling.
  e->velocity.y = std::max(e->velocity.y * row.factor, 2.0f);
  for (int i = 0; i < 2; ++i) {
    EffectInstance* c = fx2::child(e, fx2::child_id(e, kSpark));
    if (c == nullptr) continue;
    c->owner = owner;
    c->parameters[kCounter] = 0;
    c->angle_y = 0;
    // Set before the spark's first call, which passes its existing colour through set-up and so
    // keeps this alpha.
    fx2::set_alpha(c, 79);
    c->scale = uint16_t(e->scale + Rand::range(0, 31));
    c->rotation = uint16_t(Rand::range(0, 1));
  }
  const int32_t a = fx2::alpha(e);
  const int32_t n = a - (a > 3 ? 4 : 1);
  fx2::set_alpha(e, std::max(n, 0));
  if (n <= 0) fx2::kill(e);
}

void spark(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  // After set-up the routine does nothing but watch the owner.
  if (e->state[fx2::kState] != 0) return;
  e->flags |= kMoving;
  fx2::sprite_setup(e, 0, e->colour, -40);
  // Replaces the colour part after set-up has taken over the alpha chosen by the spiral.
  fx2::set_rgb(e, 0x7f7f7f);
  effect_frame_list(e, 5, uint32_t(Rand::range(0, 15)));
  e->position.x += Rand::centred() * 10.0f;
  e->position.y += Rand::centred() * 10.0f;
  e->position.z += Rand::centred() * 10.0f;
  e->state[fx2::kState] = 1;
}

void fountain(EffectInstance* e) {
  const uint8_t v = variant_of(e);
  const FountainRow& row = kFountains[v];
  if (e->state[fx2::kState] == 0) {
    fx2::sound(e, kFountainSounds[v]);
    e->state[fx2::kState] = 1;
  }
  const uint8_t counter = e->parameters[kCounter];
  const uint32_t n = counter <= kFountainBusy ? row.children : 1;
  for (uint32_t i = 0; i < n; ++i) {
    EffectInstance* c = fx2::child(e, fx2::child_id(e, kFire));
    if (c == nullptr) continue;
    c->flags |= kMoving;
    // The child gets the counter from before the increment; fire uses it to weaken later flames
    // and to begin them further into their frames.
    c->parameters[kCounter] = counter;
    c->colour = 0x7f7f7f7f;
    c->parameters[kVariant] = v;
    c->scale = uint16_t(row.size + (Rand::next() & row.size_mask));
    const float x = Rand::centred() * row.horizontal, y = Rand::r() * row.vertical,
                z = Rand::centred() * row.horizontal;
    c->position = plus(e->position, x, y, z);
  }
  e->parameters[kCounter] = uint8_t(counter + 1);
  if (e->parameters[kCounter] >= kFountainLife) fx2::kill(e);
}

void fire(EffectInstance* e) {
  const uint8_t v = variant_of(e);
  const FountainRow& row = kFountains[v];
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 0, e->colour, -20);
    const uint8_t counter = e->parameters[kCounter];
    // A flame made at counter 22 starts 5 entries further on than one made at 0, before the random
    // part.
    effect_frame_list(e, 4, counter / 4u + (Rand::next() & row.frame_mask));
    // The spread is the variant itself: variant 0 rises straight up.
    const float spread = float(v) * 2.0f, damp = 1.0f - float(counter) * 0.033f;
    // damp falls from 1 at counter 0 to about 0.04 at 29, so late flames barely rise. Beyond
    // counter 30 it would turn negative and launch them backwards, which limits kFountainLife.
    const float x = Rand::centred() * spread, y = Rand::r() * row.rise,
                z = Rand::centred() * spread;
    e->velocity = Vec4{x * damp, y * damp, z * damp, 0};
    // Taken from the launch velocity once: an upward speed of 20 with drag -0.05 gives -1 per
    // step, against the motion.
    e->acceleration = fx2::scaled(e->velocity, row.drag);
    e->state[fx2::kState] = 1;
  }
  e->scale = uint16_t(e->scale + row.growth);
  // Equal signs mean the flame has passed its peak and is falling. Subtracting four accelerations
  // kicks it up again: speed -1 with acceleration -1 becomes 3. The zero tests leave a resting
  // flame alone.
  if ((e->velocity.y > 0) == (e->acceleration.y > 0) && e->velocity.y != 0 &&
      e->acceleration.y != 0)
    e->velocity.y -= 4.0f * e->acceleration.y;
}

void puff(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  const uint8_t v = e->parameters[kVariant];
  if (e->state[fx2::kState] == 0) {
    flame_start(e, -40);
    e->position.y += Rand::r() * 30.0f;
    // Index 0 stays on the centre line; the others scatter sideways around it.
    if (e->parameters[kIndex] != 0) {
      e->position.x += Rand::centred() * 50.0f;
      e->position.z += Rand::centred() * 50.0f;
    }
    // Must follow flame_start, which has just set the size to 0 and the alpha to its default.
    if (v == 2) {
      fx2::set_alpha(e, fx2::alpha(e) + 26);
      e->scale = 256;
    }
    e->state[fx2::kState] = 1;
  }
  // Growth per call is 19, 38 or 57 for variants 0, 1 and 2.
  e->scale = uint16_t(e->scale + 19 * (std::min<uint8_t>(v, kTopVariant) + 1));
  flame_fade(e, 10, 9);
}

void ring(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    e->flags |= kMoving;
    fx2::sprite_setup(e, 2, kFlameColour, -30);
    e->rotation = uint16_t(Rand::range(0, 2047));
    // Twice a value of 0 to 255 on top of 255, so sizes run from 255 to 765.
    e->scale = uint16_t(255 + 2 * (Rand::terms(2) & 0xff));
    effect_frame_list(e, 5);
    float height = 0;
    // The height is sampled before the sideways scatter, so rings of one burst share the level
    // under their common centre. A nonzero result ends the ring.
    if (collision_ground_height(collision_world(), e->position, &height, nullptr) != 0)
      return fx2::kill(e);
    // Raised 20 units above the ground.
    e->position.y = height + 20.0f;
    if (e->parameters[kIndex] != 0) {
      e->position.x += Rand::centred() * 70.0f;
      e->position.z += Rand::centred() * 70.0f;
    }
    e->state[fx2::kState] = 1;
  }
  e->scale = uint16_t(e->scale + 127);
  flame_fade(e, 10, 9);
}

// The sweep trail's particles: only their frame lists step; they go at the list's end.
EffectInstance* g_walked = nullptr;
// The pool's walk passes the entry alone, so the instance comes from g_walked, which sweep sets
// just before the walk.
int32_t sweep_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<SpriteParticle*>(entry);
  // A sprite particle keeps the frames left of its frame in its spare byte.
  return fx11::particle_frame_step(g_walked, p, p->pad17) ? 1 : 0;
}

// One emitter at a fixed share of the blade's length. While the player's sweep flag is set it
// drops particles along the path covered since the last call; afterwards it stays a while so that
// those left can play out.
void sweep(EffectInstance* e) {
  GameObject* player = fx2::owner_of(e);
  GameObject* weapon = fx2::second_owner_of(e);
  if (fx2::leaving(player) || fx2::leaving(weapon)) return fx2::kill(e);
  const SweepRow& row = kSweeps[std::min<uint8_t>(e->parameters[kVariant], 2)];
  if (e->state[fx2::kState] == 0) {
    if (!particle_pool_create(e, 4, 180)) return fx2::kill(e);
    e->depth_bias = -30;
    e->state[fx2::kState] = 1;
  }
  const Mat4* m = fx2::joint_matrix(weapon, 0);
  // Row 0 puts its three emitters at 0, 20 and 40 of 60, so the full length itself is not reached.
  const float along = row.length * float(e->parameters[kIndex]) / float(row.count);
  e->position = fx2::joint_point(weapon, 0, Vec4{0, 0, along, 1});
  // Points from the present place back to the last one, so a share of it lands on the path just
  // travelled. prev_position must not be updated before this.
  const Vec4 d{e->prev_position.x - e->position.x, e->prev_position.y - e->position.y,
               e->prev_position.z - e->position.z, 0};
  // A move of more than 40 units gets two particles instead of one, to keep a quick swing from
  // leaving gaps.
  const uint32_t n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > 40.0f ? row.fast : 1;
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (fx2::action_flags(obj_player()) & kSweeping) {
    // Shifts the particles 20 units along the blade's own Z axis, or along world Z when the joint
    // has no matrix.
    const Vec4 ahead = m ? fx2::turned(*m, Vec4{0, 0, 20, 0}) : Vec4{0, 0, 20, 0};
    for (uint32_t i = 0; i < n; ++i) {
      auto* p = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
      // A full pool ends this call's emission; the particles already there are still stepped
      // below.
      if (p == nullptr) break;
      p->turned = 0;
      p->blend = 0;
      p->palette = 0;
      p->colour = 0x4f7f7f7f;
      // The first particle keeps the row's size and the exact path; extra ones vary in size and
      // are scattered.
      p->scale = uint16_t(row.size + (i ? Rand::next() & row.size_mask : 0));
      const uint32_t at = effect_frame_record(e, 5, Rand::next() & row.frame_mask);
      p->frame = emu::cptr<EffectFrameRecord>(at);
      // Starts the particle's frame countdown, which sweep_step uses up; without a record it
      // starts at 0.
      p->pad17 = at ? emu::to_ptr<EffectFrameRecord>(at)->duration : 0;
      Vec4 q = e->position;
      if (i) q = plus(q, Rand::centred() * 20.0f, Rand::centred() * 20.0f, Rand::centred() * 20.0f);
      const float t = Rand::r();
      p->position =
          Vec4{q.x + d.x * t + ahead.x, q.y + d.y * t + ahead.y, q.z + d.z * t + ahead.z, 1.0f};
    }
  } else {
    // The count is not reset when the flag returns, so it totals the calls without the flag, and
    // the 16th ends the emitter.
    e->parameters[kCounter] = uint8_t(e->parameters[kCounter] + 1);
    if (e->parameters[kCounter] >= kSweepLinger) fx2::kill(e);
  }
  // Saved after the particles are placed, ready for the next call's displacement.
  e->prev_position = e->position;
  g_walked = e;
  particle_pool_each(pool, sweep_step);
}

void joint_flame(EffectInstance* e) {
  GameObject* holder = fx2::second_owner_of(e);
  if (fx2::leaving(holder)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    e->flags |= kMoving;
    fx2::sprite_setup(e, 0, 0x5f7f7f7f, -30);
    e->rotation = uint16_t(Rand::range(0, 1));
    e->scale = uint16_t(127 + Rand::range(0, 31));
    effect_frame_list(e, 2, uint32_t(Rand::range(0, 7)));
    e->state[fx2::kState] = 1;
  }
  // A one-way latch: once let go, the flame stays where it is and does not return to the joint
  // even if the bit is set again.
  if (e->state[fx2::kStep] != 0) return;
  // The hit state is read from the owner, but the joint belongs to the second owner.
  if (fx2::hit_state(fx2::owner_of(e)) & kFlameHeld) {
    e->position = fx2::joint_position(holder, e->parameters[kIndex]);
    return;
  }
  // Let go: the flame runs out on a list of its own.
  effect_frame_list(e, 5, uint32_t(Rand::range(0, 15)));
  e->state[fx2::kStep] = 1;
}

void flash(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    fx2::flash_ring_start(e, 0x483f5f7f);
    return;
  }
  const int32_t a = fx2::alpha(e);
  // From 72, 14 steps of 5 leave 2, then 1 and 0 follow, 16 calls in all. An alpha of 4 would go
  // to -1, hence the clamp.
  const int32_t n = std::max(a - (a >= 4 ? 5 : 1), 0);
  fx2::set_alpha(e, n);
  auto* r = emu::to_ptr<RingBuffer>(e->buffer);
  r->inner_radius += 10.0f;
  r->width += 6.0f;
  if (n == 0) fx2::kill(e);
}

// Releases one puff per call for 21 calls and hands on its owner, so the puffs end when the target
// leaves play.
void spray(EffectInstance* e) {
  if (e->parameters[kCounter] >= kSprayLife) return fx2::kill(e);
  if (EffectInstance* c = effect_create(fx2::effect_id(2, kFamily, kSprayPuff), e->category)) {
    c->owner = e->owner;
    const float x = Rand::centred() * 100.0f, y = Rand::r() * 30.0f, z = Rand::centred() * 100.0f;
    c->position = plus(e->position, x, y, z);
  }
  if (++e->parameters[kCounter] >= kSprayLife) fx2::kill(e);
}

void spray_puff(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    flame_start(e, -50);
    e->state[fx2::kState] = 1;
  }
  // Starts from size 0 in the set-up call and gains 32 per call, reaching 832 by the time the fade
  // ends it.
  e->scale = uint16_t(e->scale + 32);
  flame_fade(e, 8, 7);
}

// An ember burst at `at` with its drift, bank 7.
void ember_at(EffectInstance* e, const Vec4& at) {
  EffectInstance* c = effect_create(fx2::effect_id(7, kFamily, kEmber), e->category);
  if (c == nullptr) return;
  c->flags |= kEffectVisible;
  c->position = at;
  // Only stored here: ember() passes the acceleration on to the burst it spawns.
  c->acceleration.y = Rand::centred() * 0.5f;
}
Vec4 ember_offset() {
  const float x = Rand::centred() * 150.0f, y = Rand::r() * 30.0f, z = Rand::centred() * 150.0f;
  return Vec4{x, y, z, 0};
}

void ember_emitter(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  // The count rises by 2 from 0 to 16, giving nine embers, and the tenth call ends the emitter.
  if (e->parameters[kCount1] > 16) return fx2::kill(e);
  const Vec4 o = ember_offset();
  ember_at(e, plus(e->position, o.x, o.y, o.z));
  e->parameters[kCount1] = uint8_t(e->parameters[kCount1] + 2);
}

// Lives for one call: it hands its position, acceleration and category to the burst and ends
// itself.
void ember(EffectInstance* e) {
  const Vec4 zero{0, 0, 0, 0};
  fx00_spawn_burst(e->position, e->acceleration, e->category, 0x7f3080ff,
                   1 | 0 << 8 | 8 << 16 | 5 << 24, 0x0fff0fff, calc_vec_to_angles(zero), 0x01000000,
                   1.0f, 5.0f);
  fx2::kill(e);
}

void ember_single(EffectInstance* e) {
  if (!fx2::leaving(fx2::owner_of(e))) {
    const Vec4 o = ember_offset();
    ember_at(e, Vec4{o.x, o.y, o.z, 1.0f});
  }
  fx2::kill(e);
}

// Gives itself the drift that ember_at gives a new ember, then acts as one.
void ember_drift(EffectInstance* e) {
  e->flags |= kEffectVisible;
  e->acceleration.y = Rand::centred() * 0.5f;
  ember(e);
}

// The struck burst of the variant on the target.
void struck_burst(GameObject* target, uint8_t variant, uint32_t category) {
  auto make = [&](uint8_t bank, uint8_t kind) {
    EffectInstance* c = effect_create(fx2::effect_id(bank, kFamily, kind), category);
    if (c == nullptr) return c;
    // Every piece watches the target, so that it goes when the target leaves play.
    c->owner = target;
    // Both positions are set because the spiral takes prev_position as the centre of its orbit.
    c->position = c->prev_position = target->position;
    return c;
  };
  if (variant == 2)
    for (uint8_t i = 0; i < 3; ++i)
      if (EffectInstance* c = make(7, kSpiral)) c->parameters[kIndex] = i;
  if (EffectInstance* c = make(7, kFountain)) c->parameters[kVariant] = variant;
  // Variant 1 is passed on as 0, so its puffs grow at the small rate; only the fountain sees the
  // difference between 0 and 1.
  const uint8_t passed = variant == 2 ? variant : 0;
  for (uint8_t i = 0; i < 10; ++i)
    if (EffectInstance* c = make(2, kPuff)) {
      c->parameters[kIndex] = i;
      c->parameters[kVariant] = passed;
    }
  for (uint8_t i = 0; i < 5; ++i)
    if (EffectInstance* c = make(2, kRing)) {
      c->parameters[kIndex] = i;
      c->parameters[kVariant] = passed;
    }
  make(2, kSpray);
}

}  // namespace

void fx25_main(EffectInstance* e) {
  switch (fx2::kind_of(e)) {
    case kSpiral:
      return spiral(e);
    case kSpark:
      return spark(e);
    case kFountain:
      return fountain(e);
    case kFire:
      return fire(e);
    case kPuff:
      return puff(e);
    case kRing:
      return ring(e);
    case kSweep:
      return sweep(e);
    case kJointFlame:
      return joint_flame(e);
    case kFlash:
      return flash(e);
    case kSpray:
      return spray(e);
    case kSprayPuff:
      return spray_puff(e);
    case kEmberEmitter:
      return ember_emitter(e);
    case kEmber:
      return ember(e);
    case kEmberSingle:
      return ember_single(e);
    case kEmberDrift:
      return ember_drift(e);
    default:
      // Unlike fx24_main, an unknown kind is left alone instead of being killed.
      return;
  }
}

int32_t fx25_spawn_struck(GameObject* target, uint8_t heavy, uint8_t variant) {
  if (target == nullptr) return 1;
  // Only strengths 0-2 have rows.
  variant = std::min(variant, kTopVariant);
  // A light hit gets the joint effect and the flashes below; a heavy one adds the sound and the
  // full burst, plus the column for variant 2.
  if (heavy == 0) {
    fx09_spawn_joint_a(target, 2, 0);
  } else {
    fx09_spawn_joint_a(target, 3, 0);
    fx2::sound_at(kStruckSound, target->position, target);
    struck_burst(target, variant, kStruckCategory);
    if (variant == 2) fx2::column_for(obj_player());
  }
  const Vec4 at = fx2::joint_position(target, 0);
  for (int i = 0; i < 2; ++i)
    if (EffectInstance* c = effect_create(fx2::effect_id(2, kFamily, kFlash), kStruckCategory)) {
      c->flags |= kEffectVisible;
      // The flashes get a position and no owner, and flash() checks none, so they finish even if
      // the target goes.
      c->position = at;
    }
  return 0;
}

int32_t fx25_spawn_player_set(int32_t row) {
  const uint8_t r = uint8_t(std::clamp(row, 0, 2));
  GameObject* player = obj_player();
  GameObject* weapon = fx2::child_get(player, kWeaponSlot);
  // sweep() divides by the same row's count, so the emitters are spaced evenly: row 2 puts five at
  // 0, 24, 48, 72 and 96.
  for (uint32_t i = 0; i < kSweeps[r].count; ++i) {
    EffectInstance* c = effect_create(fx2::effect_id(7, kFamily, kSweep), kPlayerCategory);
    if (c == nullptr) continue;
    c->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    c->parameters[kVariant] = r;
    c->parameters[kIndex] = uint8_t(i);
    c->owner = player;
    // sweep() reads joint 0 of this object for its place, and the player's action flags decide
    // when it emits.
    c->owner2 = weapon;
  }
  return 0;
}
