// The bone warriors' aura, spark emitters and hit burst. The aura swells while the running motion
// is marked, vanishes while the warrior lies in pieces and flares while it is raised.
#include "game/enemy/kinds/em13_fx.h"

#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx05_common.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/kind_joint.h"

namespace {

// The top byte is the kind that em13_fx_update switches on, so 0x01ff0003 runs the aura. A changed
// id needs its case changed too.
constexpr EffectId kPairSpawner = 0x00ff0000, kAura = 0x01ff0003, kEmitter = 0x02ff0000,
                   kHitBurst = 0x04ff0000, kHitParticle = 0x05ff0003;
constexpr uint32_t kCategory = 0x40000, kEventCategory = 2, kModeEvent = 0x40000000;
constexpr uint16_t kAuraFlags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
constexpr uint16_t kParticleFlags = kAuraFlags | kEffectMove | kEffectFirstMove;
constexpr uint16_t kOwnerGone = 0x18;
constexpr uint32_t kMotionSwell = 0x10;
// Compared with the warrior's kind_bits, so these must equal kEm13InPieces and kEm13Raised in
// em13.h.
constexpr uint8_t kFormInPieces = 2, kFormRaised = 3;
constexpr uint16_t kSizeStep = 16;
constexpr uint8_t kBurstFrames = 15, kBurstJoint = 0;

constexpr uint8_t kKind14 = 0x14, kKind2e = 0x2e;
constexpr uint32_t kColour13 = 0x7f28330e, kColour14 = 0x7f100a35;
// Kind 0x2e's aura and sparks start on the first entry of colour tables of their own, and their
// cycles are set up without the loop bit that a step needs: the colour stays on that entry.
constexpr uint32_t kColour2e = 0x7f321f1a;
constexpr uint32_t kHitColour2e = 0x7f000000;

struct Pair {
  uint8_t a, b, count;
};
// Two joints and the number of particles spread between them; a pair that names one joint twice
// places its single particle on that joint.
constexpr Pair kPairs[] = {{0, 12, 8},  {1, 2, 5},   {5, 6, 4}, {14, 15, 4}, {16, 17, 4},
                           {19, 20, 4}, {21, 22, 4}, {3, 3, 1}, {7, 7, 1}};
struct Spark {
  uint8_t joint, count;
};
// A count of 0 still lets the emitter draw from the random generator, but its burst loop makes
// nothing.
constexpr Spark kSparks[] = {{12, 1}, {2, 0}, {6, 0}, {16, 1}, {20, 1}};

// The burst an emitter makes: one particle a frame, pool type 2, 8 frames, fade 4.
constexpr uint32_t kSparkCounts = 1 | 2u << 8 | 8u << 16 | 4u << 24;
constexpr uint32_t kSparkSpreads = 0x3ff03ff, kSparkDraw = 0x1000000;
constexpr float kSparkOffset = 20.0f;

// The kind's use of the instance's parameter bytes.
struct FxParams {
  uint8_t joint_a;  // the emitter's joint
  uint8_t joint_b;
  uint8_t count;  // particles of a pair, bursts of an emitter
  uint8_t index;
  uint8_t direction;
  uint8_t frames_left;
  int16_t angle;
  uint16_t base_size;
};
// params() lays this struct over the instance's raw parameter bytes, so a field added past their
// size would overwrite what follows.
static_assert(sizeof(FxParams) <= sizeof(EffectInstance::parameters));
FxParams& params(EffectInstance* e) { return *reinterpret_cast<FxParams*>(e->parameters); }

// The in-place generator's first word, the enemy code's.
uint32_t step() { return frand_step(g_System.fast_random[0]); }
// n is a mask, not a limit: only values such as 7 or 31, one below a power of two, give every
// number from 0 to n.
uint32_t rand_and(uint32_t n) { return (step() >> 8) & n; }
float r() { return FastRandTable[(step() >> 8) & (kFastRandTableSize - 1)]; }

// Only sets a flag; the calling routine goes on unless it returns, which pair_spawner uses to make
// its particles after the call.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// Null when the handle is empty or either kOwnerGone bit is set, so effects stop following a
// warrior that is going away.
GameObject* owner_of(EffectInstance* e) {
  GameObject* o = e->owner.get();
  return o != nullptr && !(o->flags & kOwnerGone) ? o : nullptr;
}

// Returns null when no effect could be created, so callers check before touching the parameters.
// Every kind gets the same update routine, which tells them apart by id.
EffectInstance* make(EffectId id, uint32_t category, GameObject* owner) {
  EffectInstance* e = effect_create(id, category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em13_fx_update);
  e->owner = owner;
  return e;
}

uint32_t aura_colour(const GameObject* o) {
  return o->kind == kKind14 ? kColour14 : o->kind == kKind2e ? kColour2e : kColour13;
}

// One of eight frame lists of the instance's data; a list the data lacks keeps the first.
void pick_sprite(EffectInstance* e) {
  if (EffectFrameRecord* f = effect_frame_list_find(e, rand_and(7))) {
    e->frame = f;
    e->frames_left = f->duration;
  }
}

bool swelling(GameObject* o) { return (act::motion_keys(o) & kMotionSwell) != 0; }
uint8_t form(GameObject* o) { return enemy_of(o)->kind_bits; }

// ---- Kinds ----

void pair_spawner(EffectInstance* e) {
  GameObject* o = owner_of(e);
  const FxParams p = params(e);
  end(e);
  if (o == nullptr) return;
  for (uint8_t i = 0; i < p.count; ++i) {
    EffectInstance* a = make(kAura, e->category, o);
    if (a == nullptr) continue;
    FxParams& ap = params(a);
    ap.joint_a = p.joint_a;
    ap.joint_b = p.joint_b;
    // Each particle keeps the count beside its own index, so it can work out its place after the
    // spawner has gone.
    ap.count = p.count;
    ap.index = i;
  }
}

uint32_t aura_target(GameObject* o, uint32_t base) {
  // The motion mark outranks the form. A base of 270 gives 405 while swelling, 1080 while raised
  // and 0 in pieces; multiplying before dividing keeps the half.
  if (swelling(o)) return base * 3 / 2;
  switch (form(o)) {
    case kFormInPieces:
      return 0;
    case kFormRaised:
      return base * 4;
    default:
      return base;
  }
}

void aura(EffectInstance* e) {
  GameObject* o = owner_of(e);
  if (o == nullptr) return end(e);
  FxParams& p = params(e);
  // The first update fixes colour, sprite and base size; the position and size below are worked
  // out anew on every update so that the aura follows the bones.
  if (e->state[0] == 0) {
    e->flags = kAuraFlags;
    e->colour = aura_colour(o);
    pick_sprite(e);
    p.base_size = uint16_t(255 + rand_and(31));
    e->state[0] = 1;
  }
  const Vec4 a = kind_joint_at(o, p.joint_a), b = kind_joint_at(o, p.joint_b);
  // Spreads the particles from joint a to joint b, both ends included: five of them sit at 0,
  // 0.25, 0.5, 0.75 and 1. A single particle takes 0, which avoids dividing by zero.
  const float t = p.count > 1 ? float(p.index) / float(p.count - 1) : 0.0f;
  e->position = Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1.0f};
  e->rotation = uint16_t(rand_and(1));
  const int32_t target = int32_t(aura_target(o, p.base_size)), size = e->scale;
  // Moves at most 16 per update and stops on the target: from 400 toward 405 it lands on 405
  // instead of swinging around it. Shrinking stops at the target too, so the unsigned size cannot
  // wrap below zero.
  e->scale = uint16_t(size < target   ? std::min(size + kSizeStep, target)
                      : size > target ? std::max(size - kSizeStep, target)
                                      : size);
}

void emitter(EffectInstance* e) {
  GameObject* o = owner_of(e);
  if (o == nullptr) return end(e);
  const FxParams& p = params(e);
  if (e->state[0] == 0) {
    e->colour = aura_colour(o);
    e->state[0] = 1;
  }
  // Two draws are thrown away and one bit of the third decides whether this update emits. All
  // effects share this generator, so adding or dropping a draw changes every later random result.
  step();
  step();
  if (!(step() & 0x100)) return;
  float speed = 1.0f;
  // The motion mark is tested first, so a swelling warrior sparks at speed 3 whatever its form;
  // otherwise one in pieces emits nothing and a raised one uses speed 5.
  if (swelling(o))
    speed = 3.0f;
  else if (form(o) == kFormInPieces)
    return;
  else if (form(o) == kFormRaised)
    speed = 5.0f;
  // The angles of a direction do not depend on its length.
  Vec4 dir;
  dir.x = r() - 0.5f;
  dir.y = r();
  dir.z = r() - 0.5f;
  dir.w = 0.0f;
  const uint32_t angles = calc_vec_to_angles(dir);
  const Vec4 joint = kind_joint_at(o, p.joint_a);
  for (uint8_t n = 0; n < p.count; ++n) {
    // Each burst starts from the joint with a scatter of its own, while all bursts of one update
    // share the direction angles.
    Vec4 at = joint;
    at.x += (r() - 0.5f) * 10.0f;
    at.y += r() * 10.0f;
    at.z += (r() - 0.5f) * 10.0f;
    Vec4 drift{0.0f, 0.0f, 0.0f, 0.0f};
    drift.x = -0.05f * r();
    drift.y = -0.05f * r();
    drift.z = -0.05f * r();
    fx00_spawn_burst(at, drift, e->category, e->colour, kSparkCounts, kSparkSpreads, angles,
                     kSparkDraw, speed, kSparkOffset);
  }
}

void hit_particle_make(EffectInstance* burst, GameObject* o) {
  const FxParams& p = params(burst);
  EffectInstance* e = make(kHitParticle, burst->category, o);
  if (e == nullptr) return;
  e->flags = kParticleFlags;
  e->colour = o->kind == kKind14 ? kColour14 : o->kind == kKind2e ? kHitColour2e : kColour13;
  pick_sprite(e);
  e->rotation = uint16_t(rand_and(0xfff));
  e->scale = uint16_t(159 + rand_and(127));
  // The blow's angle is relative to the warrior, so its own heading is added; the sum turns both
  // the start point and the velocity.
  const int32_t heading = o->angles.y + p.angle;
  const Vec4 ahead = fx05::turn_y(Vec4{0.0f, 0.0f, 1.0f, 0.0f}, heading);
  Vec4 at = fx05::plus(kind_joint_at(o, kBurstJoint), ahead);
  at.x += (r() - 0.5f) * 20.0f;
  at.y += (r() - 0.5f) * 20.0f;
  at.z += (r() - 0.5f) * 20.0f;
  e->position = at;
  Vec4 v{0.0f, 0.0f, 0.0f, 0.0f};
  v.x = (r() - 0.5f) * 3.0f;
  // Subtracting half centres the random part on zero, so y varies around -4.
  v.y = -((r() - 0.5f) * 3.0f + 4.0f);
  v.z = (r() - 0.5f) * 3.0f;
  // The order of turns matters: the roll for the blow's direction comes first, then the heading,
  // then a random tilt. The mask keeps the table index between 0 and 15.
  v = fx05::turn_z(v, fx05::HitRollAngles[p.direction & 15]);
  // 255 minus 0 to 511 gives an offset from -256 to 255.
  const int32_t a1 = 255 - int32_t(rand_and(0x1ff));
  const int32_t a2 = 255 - int32_t(rand_and(0x1ff));
  v = fx05::turn_z(fx05::turn_y(v, heading + a1), a2);
  // Later particles start slower: frames_left is 15 on the first update, for full speed, and 1 on
  // the last, for a fifteenth of it.
  e->velocity = fx05::scaled(v, float(p.frames_left) / float(kBurstFrames));
  // One hundredth of the velocity, reversed, so it works against the motion.
  e->acceleration = fx05::scaled(e->velocity, -0.01f);
}

void hit_burst(EffectInstance* e) {
  GameObject* o = owner_of(e);
  FxParams& p = params(e);
  if (o == nullptr || p.frames_left == 0) return end(e);
  // Two particles on each of 15 updates make up to 30. The count drops only afterwards, so the
  // particles read the value from before the decrement.
  for (int n = 0; n < 2; ++n) hit_particle_make(e, o);
  if (--p.frames_left == 0) end(e);
}

void hit_particle(EffectInstance* e) {
  if (owner_of(e) == nullptr) return end(e);
  e->scale = uint16_t(e->scale + rand_and(7));
}

}  // namespace

void em13_fx_body(EnemyObject* warrior) {
  if (warrior == nullptr) return;
  // The category chosen here passes from the spawners and emitters to all they create, so the
  // whole aura shares it.
  const uint32_t category = (mode_flags() & kModeEvent) ? kEventCategory : kCategory;
  for (const Pair& pair : kPairs) {
    EffectInstance* e = make(kPairSpawner, category, warrior);
    // A failed creation skips just that pair; the others are still made.
    if (e == nullptr) continue;
    FxParams& p = params(e);
    p.joint_a = pair.a;
    p.joint_b = pair.b;
    p.count = pair.count;
  }
  for (const Spark& spark : kSparks) {
    EffectInstance* e = make(kEmitter, category, warrior);
    if (e == nullptr) continue;
    params(e).joint_a = spark.joint;
    params(e).count = spark.count;
  }
}

void em13_hit_fx(EnemyObject* warrior, uint32_t value) {
  if (warrior == nullptr) return;
  EffectInstance* e = make(kHitBurst, kCategory, warrior);
  if (e == nullptr) return;
  FxParams& p = params(e);
  p.direction = uint8_t(value);
  // Bits 8 to 23 hold the angle: 0x040003 gives direction 3 and angle 0x400. Higher bits are
  // dropped by the cast.
  p.angle = int16_t(value >> 8);
  p.frames_left = kBurstFrames;
}

void em13_fx_update(EffectInstance* e) {
  switch (e->id >> 24) {
    case 0:
      pair_spawner(e);
      break;
    case 1:
      aura(e);
      break;
    case 2:
      emitter(e);
      break;
    case 4:
      hit_burst(e);
      break;
    case 5:
      hit_particle(e);
      break;
    // An id whose top byte has no routine, such as 3, ends its effect instead of leaving it idle.
    default:
      end(e);
      break;
  }
}
