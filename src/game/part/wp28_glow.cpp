/*
 * Makes and steps the light points and spark emitters that ride on the blade part. The two makers
 * create effect instances that hold the part as owner and the character as owner2;
 * wp28_glow_update then runs for an instance, checks the blade through blade_of and picks the
 * behaviour by the top byte of the id. Glows place and colour a single sprite, emitters feed a
 * particle pool of their own, and both keep their progress in the instance's parameter bytes. The
 * owner's special decides when the steady kinds hide and when the burst kinds wind down.
 */
#include "game/part/wp28_glow.h"

#include "class/c_model.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_volume.h"
#include "game/part/wp_ranged_util.h"
#include "game/part/wp_trap_util.h"
#include "sdk/vu0_math.h"

using wp_ranged::apply_point;
using wp_ranged::in_area;
using wp_ranged::stream_scene;

namespace {

constexpr uint8_t kBladeKind = 0x28;
constexpr uint32_t kGlowPoints = 6;
// Distances along the z axis of the blade's joint 3 frame, indexed by glow point.
constexpr float kPointZ[kGlowPoints] = {37, 43, 50, 57, 64, 71};
constexpr uint16_t kSizes[kGlowPoints] = {96, 64, 56, 48, 48, 48};
constexpr uint8_t kSteady = 0, kSparks = 1, kBurst = 2, kBurstSparks = 3;
// Indexed by kind. The top byte repeats the kind, and wp28_glow_update reads it back from there,
// so the order here must match the kind constants.
constexpr uint32_t kIds[4] = {0x00ff0002, 0x01ff0005, 0x02ff0002, 0x03ff0005};
constexpr uint16_t kGlowDrawn = kEffectVisible;
constexpr uint16_t kSparksDrawn = kEffectVisible | kEffectMove | kEffectFirstMove;
constexpr uint16_t kEnded = kEffectKillAfter;
constexpr uint16_t kFailed = kEffectKillBefore | kEffectKillAfter;
// The top byte is an alpha of 63. colour_step replaces the lower three bytes in the same frame, so
// only the alpha outlasts the first step.
constexpr uint32_t kStartColour = 0x3f2f2f2f;
constexpr int16_t kDepthBias = -10;
constexpr uint32_t kOwnerSpecial = 0x4;  // bit 2 of the owner's high action flag word
constexpr uint16_t kPartGone = 0x8 | 0x10;
constexpr uint32_t kModelHidden = kModelFlagHidden;
constexpr uint16_t kNoGlowArea = 0xc03;
constexpr uint32_t kBurstCategory = 0x40200, kSceneCategory = 2;
constexpr uint8_t kSceneActorClass = 6, kSceneActorKind = 0x2a;
constexpr uint8_t kSparkPoolType = 5;
constexpr uint16_t kSparkPoolSize = 100;
constexpr uint8_t kSparksAfter = 13;

// Words 0x00BBGGRR; the tables of kinds 0 and 2 run up and back down.
constexpr uint32_t kSteadyRamp[17] = {0x1D2F1A, 0x1D2E18, 0x1D2E17, 0x1E2E15, 0x1E2E14, 0x1E2E13,
                                      0x1F2D11, 0x1F2D10, 0x202D0F, 0x202D0D, 0x202D0C, 0x212C0A,
                                      0x212C09, 0x212C08, 0x222C06, 0x222C05, 0x232C04};
constexpr uint32_t kBurstRamp[17] = {0x144DCE, 0x1348CC, 0x1244CA, 0x123FC8, 0x113BC7, 0x1137C5,
                                     0x1032C3, 0x102EC2, 0x0F2AC0, 0x0E25BE, 0x0E21BD, 0x0D1CBB,
                                     0x0D18B9, 0x0C14B8, 0x0C0FB6, 0x0B0BB4, 0x0B07B3};
constexpr uint32_t kSparkRamp[19] = {0x24381E, 0x22351D, 0x21321C, 0x202F1C, 0x1F2C1B,
                                     0x1E291B, 0x1C261A, 0x1B231A, 0x1A2019, 0x191D19,
                                     0x181A18, 0x161718, 0x151417, 0x141216, 0x130F16,
                                     0x120C15, 0x100915, 0x0F0614, 0x0E0314};
constexpr uint32_t kSparkRest = 0x0E0214;
constexpr uint32_t kBurstSparkRamp[19] = {0x0B07B3, 0x0F08AD, 0x140AA7, 0x180CA2, 0x1D0D9C,
                                          0x1F0C93, 0x200A89, 0x21097F, 0x220775, 0x24056B,
                                          0x250461, 0x260257, 0x25014E, 0x230146, 0x21013E,
                                          0x1F0135, 0x1D012D, 0x1B0125, 0x19011D};
constexpr uint32_t kBurstSparkRest = 0x180219;

struct Cycle {
  uint32_t entries[32];
};
// Entries 17 to 31 take ramp colours 15 down to 1, so neither end colour is doubled when the step
// wraps from 31 back to 0.
constexpr Cycle up_and_down(const uint32_t (&ramp)[17]) {
  Cycle c{};
  for (uint32_t i = 0; i < 17; ++i) c.entries[i] = ramp[i];
  for (uint32_t i = 17; i < 32; ++i) c.entries[i] = ramp[32 - i];
  return c;
}
// Steps 0 to 18 run down the ramp and steps 19 to 31 hold the rest colour; then the ramp starts
// over.
constexpr Cycle then_rest(const uint32_t (&ramp)[19], uint32_t rest) {
  Cycle c{};
  for (uint32_t i = 0; i < 32; ++i) c.entries[i] = i < 19 ? ramp[i] : rest;
  return c;
}
constexpr Cycle kCycles[4] = {up_and_down(kSteadyRamp), then_rest(kSparkRamp, kSparkRest),
                              up_and_down(kBurstRamp), then_rest(kBurstSparkRamp, kBurstSparkRest)};

// What a glow keeps in its parameter bytes.
struct Glow {
  uint8_t index;    // its glow point
  uint8_t started;  // its first frame has run
  // The byte may wrap from 255 to 0 without a jump in colour, because 256 is a multiple of the
  // 32-step cycle.
  uint8_t frames;   // frames since then: the colour cycle's step
  uint8_t after;    // a burst emitter: frames it has stepped since the special ended
};
Glow& glow(EffectInstance* e) { return *reinterpret_cast<Glow*>(e->parameters); }

// The blade while it is still one; ends the instance when it is gone or ending.
PartObject* blade_of(EffectInstance* e) {
  GameObject* p = e->owner.get();
  // A valid object is not enough: class and kind must match too before the cast to PartObject
  // below.
  if (p == nullptr || !obj_is_valid(p) || p->class_id != 4 || p->kind != kBladeKind ||
      (p->flags & kPartGone)) {
    e->flags |= kEnded;
    return nullptr;
  }
  return static_cast<PartObject*>(p);
}

// Without the action flag service this is false, so steady glows are not hidden by a special and
// burst kinds start to wind down at once.
bool owner_special(EffectInstance* e) {
  GameObject* owner = e->owner2.get();
  const auto hi = part_world().owner_action_flags_hi;
  return owner != nullptr && obj_is_valid(owner) && hi && (hi(owner) & kOwnerSpecial) != 0;
}

// Falls back to the part's own position when joint 3 has no frame, which puts all the points in
// one place.
Vec4 glow_point(const PartObject* blade, uint8_t i) {
  const Mat4* j3 = part_joint_frame(blade, 3);
  return j3 != nullptr ? apply_point(*j3, 0, 0, kPointZ[i % kGlowPoints]) : blade->position;
}

// Swaps in the colour of the current step and keeps the alpha byte, which the burst fade in
// glow_step counts down.
void colour_step(EffectInstance* e, uint8_t kind) {
  Glow& g = glow(e);
  e->colour = (e->colour & 0xff000000u) | kCycles[kind].entries[g.frames & 31];
  ++g.frames;
}

void glow_step(EffectInstance* e, PartObject* blade, uint8_t kind) {
  Glow& g = glow(e);
  if (!g.started) {
    g.started = 1;
    e->colour = kStartColour;
    e->blend = 0;
    e->palette = 0;
    e->scale = kSizes[g.index % kGlowPoints];
    e->depth_bias = kDepthBias;
    e->rotation = uint16_t(wptrap::rand_word() >> 8 & 0xfff);
    effect_frame_list(e, 0);
  }
  const Model* m = blade->model.get();
  // Runs after wp28_glow_update has set the flags afresh, so a hidden blade hides its glow for
  // this frame only. Position and colour still advance, which keeps the cycle running.
  if (!(blade->flags & kObjVisible) || (m != nullptr && (m->flags & kModelHidden)))
    e->flags &= uint16_t(~kGlowDrawn);
  e->position = glow_point(blade, g.index);
  colour_step(e, kind);
  // From here on only a burst glow whose owner's special has ended is left. It loses 3 alpha a
  // frame: 63, 60, 57 and so on, reaching 0 and ending on the 21st such frame.
  if (kind != kBurst || owner_special(e)) return;
  uint32_t alpha = e->colour >> 24;
  alpha = alpha >= 3 ? alpha - 3 : alpha - 1;
  e->colour = (e->colour & 0xffffffu) | (alpha << 24);
  if (alpha == 0) e->flags |= kEnded;
}

float centred() { return wptrap::rand_float() - 0.5f; }

// The velocity lies directly behind the SpriteParticle, so the pool's entries need room for one
// more Vec4. Returns 0 once the life is used up and 1 after a move; a life of n gives n moves.
int32_t spark_step(ParticleEntry* entry) {
  auto* s = reinterpret_cast<SpriteParticle*>(entry);
  const Vec4* v = reinterpret_cast<const Vec4*>(s + 1);
  s->scale = uint16_t(s->scale + 4);
  if (s->head.life == 0) return 0;
  --s->head.life;
  s->position = Vec4{s->position.x + v->x, s->position.y + v->y, s->position.z + v->z, 1};
  return 1;
}

// With no free entry, no spark is made this frame. The spark keeps the emitter's colour and frame
// from its birth.
void spark_new(EffectInstance* e, ParticlePool* pool) {
  auto* s = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
  if (s == nullptr) return;
  s->turned = 1;
  s->colour = e->colour;
  // Adds 0 to 15 frames to the life the entry already holds; life_max has to be copied after this,
  // not before.
  s->head.life = uint8_t(s->head.life + (wptrap::rand_word() >> 8 & 15));
  s->head.life_max = s->head.life;
  s->scale = 0;
  s->rotation = uint16_t(wptrap::rand_word() >> 8 & 0xfff);
  s->frame = e->frame;
  s->position = Vec4{e->position.x + centred() * 20, e->position.y + centred() * 20,
                     e->position.z + centred() * 20, 1};
  *reinterpret_cast<Vec4*>(s + 1) =
      Vec4{centred() * 1.2f, wptrap::rand_float() * 0.5f + 0.5f, centred() * 1.2f, 0};
}

void sparks_step(EffectInstance* e, PartObject* blade, uint8_t kind) {
  Glow& g = glow(e);
  // The first frame only builds the pool; sparks start on the next one. A failed pool is not tried
  // again, since started is already set and the instance is flagged to be killed.
  if (!g.started) {
    g.started = 1;
    if (particle_pool_create(e, kSparkPoolType, kSparkPoolSize) == 0) {
      e->flags |= kFailed;
      return;
    }
    e->colour = kStartColour;
    colour_step(e, kind);
    return;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  const bool emitting = kind != kBurstSparks || owner_special(e);
  // A burst emitter without the special makes no new sparks but goes on moving the old ones for 13
  // frames, and ends on the 14th. The count is not reset if the special comes back in between.
  if (emitting) {
    e->position = glow_point(blade, g.index);
    spark_new(e, pool);
  } else if (++g.after > kSparksAfter) {
    e->flags |= kEnded;
    return;
  }
  particle_pool_each(pool, spark_step);
  colour_step(e, kind);
}

// The owner's special, or a running scene, hides the steady glows.
bool steady_hidden(EffectInstance* e) { return owner_special(e) || stream_scene(); }

// Zeroing started makes the first update do the setup. Returns null when no instance could be
// made; the makers below then just go on to the next point.
EffectInstance* make(GameObject* part, GameObject* owner, uint8_t kind, uint8_t index,
                     uint32_t category) {
  EffectInstance* e = effect_create(kIds[kind], category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wp28_glow_update);
  e->owner = part;
  e->owner2 = owner;
  e->flags = (kind == kSparks || kind == kBurstSparks) ? kSparksDrawn : kGlowDrawn;
  glow(e) = Glow{index, 0, 0, 0};
  return e;
}

uint32_t category_of(const GameObject* owner) {
  switch (owner->class_id) {
    case 0:
      return 0x10000;
    case 1:
      return 0x20000;
    case 2:
      return 0x40000;
    case 3:
      return 0x80000;
    case 5:
      return 0x100000;
    default:
      return 0;
  }
}

}  // namespace

void wp28_glow_update(EffectInstance* e) {
  PartObject* blade = blade_of(e);
  if (blade == nullptr) return;
  const uint8_t kind = uint8_t(e->id >> 24);
  switch (kind) {
    case kSteady:
      // Glow flags are rebuilt in full each frame, so hiding lifts by itself once its cause is
      // gone.
      e->flags = steady_hidden(e) ? 0 : kGlowDrawn;
      glow_step(e, blade, kind);
      break;
    case kBurst:
      e->flags = kGlowDrawn;
      glow_step(e, blade, kind);
      break;
    case kSparks:
      // The kill bits are carried over, so an emitter that has failed or ended stays that way.
      // Hiding drops only the draw and move flags; sparks_step still emits.
      e->flags = uint16_t((e->flags & kFailed) | (steady_hidden(e) ? 0 : kSparksDrawn));
      sparks_step(e, blade, kind);
      break;
    case kBurstSparks:
      e->flags = uint16_t((e->flags & kFailed) | kSparksDrawn);
      sparks_step(e, blade, kind);
      break;
    default:
      e->flags |= kEnded;
      break;
  }
}

void wp28_glows_make(GameObject* part, GameObject* owner) {
  if (part == nullptr || owner == nullptr || in_area(kNoGlowArea)) return;
  const uint32_t category = category_of(owner);
  // During a scene without that actor, a second set of six steady glows is added under the scene
  // category.
  if (stream_scene() && obj_find(kSceneActorClass, kSceneActorKind, kObjMatchAny) == nullptr)
    for (uint8_t i = 0; i < kGlowPoints; ++i) make(part, owner, kSteady, i, kSceneCategory);
  for (uint8_t i = 0; i < kGlowPoints; ++i) {
    make(part, owner, kSteady, i, category);
    // Odd points only, so emitters sit at points 1, 3 and 5.
    if (i & 1) make(part, owner, kSparks, i, category);
  }
}

// A null part gives a null owner, so the kind is not read from it. Each call adds six glows and
// three emitters, whether or not an earlier burst still runs.
void wp28_effect_burst(GameObject* part) {
  GameObject* owner = part != nullptr ? part->owner.get() : nullptr;
  if (owner == nullptr || part->kind != kBladeKind) return;
  for (uint8_t i = 0; i < kGlowPoints; ++i) {
    make(part, owner, kBurst, i, kBurstCategory);
    if (i & 1) make(part, owner, kBurstSparks, i, kBurstCategory);
  }
}
