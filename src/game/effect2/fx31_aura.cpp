// The aura on an event actor: an emitter throwing sparks from a point of the model that bounce
// along a plane and fade, flames standing on the model as short flickering trails, and a glow.
// All three follow the actor's aura marks: emitting while active, shown while also shown, gone
// once ended.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "base/calc.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_aura.h"
#include "game/effect2/fx31_draw.h"
#include "game/effect2/fx31_internal.h"
#include "game/object/game_object.h"

namespace {

using fx2::kState, fx2::kStep, fx2::kWork;
using fx31::Rand;

// Angles count 4096 steps to a full turn; masking with this wraps sums and negative differences
// back into range.
constexpr uint16_t kAngleBits = 0xfff;
constexpr uint32_t kConfig = 0;

// ---- Emitter (kind 16) ----

constexpr uint32_t kInterval = 4, kImage = 5, kPull = 12, kLaunchBase = 16, kLaunchSpan = 20,
                   kBounceBase = 24, kBounceSpan = 28;
constexpr uint16_t kSparks = 64;
constexpr uint8_t kPoolType = 4;
constexpr uint32_t kSparkColour = 0x7f7f7f7f;
constexpr uint16_t kSparkSize = 56;
// 4096 divided by two pi: turns radians into the 4096-step angles used here.
constexpr float kHeadingScale = 651.8986f;
constexpr uint32_t kStillList = 2, kStillListB = 3, kListImages = 8;
// Alpha lost per update. From 0x7f (127) seven updates bring it to 15, and the next one removes
// the spark.
constexpr int32_t kSparkFade = 16;

// An entry of the emitter's type-4 pool: the sprite fields the pool draw reads where a sprite
// particle has them, the spark's own in the head's life bytes and the family bytes after it.
struct AuraSpark {
  // The first three fields sit at the head of the pool entry, which the pool uses for its own
  // bookkeeping; launch() leaves them alone.
  uint16_t prev, next, index;
  uint8_t state, animated, bounces, fade_wait, frames_left, list;
  uint16_t heading, pad14;
  fx31::PoolSprite sprite;
  float velocity[3];
  uint32_t pad60;
};
// Sparks are reached by casting pool entries, so the size and the place of the sprite fields must
// agree with the pool's layout. A field added here has to come out of the padding.
static_assert(sizeof(AuraSpark) == 64);
static_assert(offsetof(AuraSpark, sprite) == offsetof(SpriteParticle, turned));
enum SparkState : uint8_t { kLaunched, kFlying, kWaiting, kFading };

// In the model's local space. Points carry w = 1 and directions w = 0, the usual marks for moving
// with a matrix's translation or ignoring it.
struct Place {
  Vec4 point, direction;
};

struct EmitterConfig {
  Place place;
  uint8_t interval;
  float pull, launch, launch_span, bounce, bounce_span;
  uint32_t flames;
};
// Indexed by the configuration byte. The last number of a row is how many flames are made and
// equals the length of kFlames0 or kFlames1 for the same configuration.
constexpr EmitterConfig kEmitterConfigs[] = {
    {{{0, -6, -8.2f, 1}, {0, -1, 0, 0}}, 0, 3.0f, 0.0f, 1.0f, 1.0f, 1.0f, 3},
    {{{0, 2, -15, 1}, {-1, 0, 0, 0}}, 1, 3.5f, 3.0f, 1.0f, 1.0f, 1.0f, 5},
};

// ---- Flame (kind 17) ----

constexpr uint32_t kFlameIndex = 1, kFrameBase = 2, kChoice = 3, kLengthBase = 16, kLengthSpan = 20,
                   kLength = 24, kFlameSizeBase = 28, kFlameSizeMask = 30;
constexpr uint32_t kFlameColour = 0x707f7f7f;
constexpr uint8_t kFlameTrailKind = 16, kFlameTailAlpha = 0x70, kFlameStartMode = 1;
constexpr uint32_t kFlamePoints = 5;
constexpr int16_t kFlameBias = -20;
constexpr uint32_t kFlameLists = 2;  // frame list 2 + base + choice

// The mask gives the random part of the size: 2048 with 511 yields 2048 to 2559, and 1024 with 255
// yields 1024 to 1279.
struct FlamePlace {
  Place place;
  float length, span;
  uint8_t frame_base;
  uint16_t size, mask;
};
constexpr FlamePlace kMainFlame0 = {{{0, 2.2f, 26.8f, 1}, {0, 0, 1, 0}}, 40, 8, 2, 2048, 511};
constexpr FlamePlace kMainFlame1 = {{{0, 1, 43, 1}, {0, 0, 1, 0}}, 40, 8, 2, 2048, 511};
constexpr FlamePlace kFlames0[] = {
    kMainFlame0,
    {{{-1, 2.9f, 24.5f, 1}, {-0.71f, 0.71f, 0, 0}}, 17, 1.7f, 6, 1024, 255},
    {{{1, 2.9f, 24.5f, 1}, {0.71f, 0.71f, 0, 0}}, 17, 1.7f, 6, 1024, 255},
};
constexpr FlamePlace kFlames1[] = {
    kMainFlame1,
    {{{-1, 1, 41.4f, 1}, {-0.71f, 0.71f, 0, 0}}, 17, 1.7f, 6, 1024, 255},
    {{{1, 1, 41.4f, 1}, {0.71f, 0.71f, 0, 0}}, 17, 1.7f, 6, 1024, 255},
    {{{-1, 1, 41.4f, 1}, {-0.71f, -0.71f, 0, 0}}, 17, 1.7f, 6, 1024, 255},
    {{{1, 1, 41.4f, 1}, {0.71f, -0.71f, 0, 0}}, 17, 1.7f, 6, 1024, 255},
};

// ---- Glow (kind 18) ----

constexpr uint32_t kGlowSizeBase = 16, kGlowSizeMask = 18;
constexpr uint32_t kGlowColour = 0x507f7f7f;
constexpr uint32_t kGlowList = 12;
constexpr int16_t kGlowBias = -20;
constexpr Vec4 kGlowPoints[] = {{0, 2.2f, 36.8f, 1}, {0, 1, 53, 1}};
constexpr uint16_t kGlowSize = 64, kGlowMask = 15;

// Set while a flame or the glow is hidden: its next shown frame places it again.
constexpr uint8_t kHidden = 1;

// The pool's callback receives nothing but the entry, so the emitter is passed through this
// pointer. It is set just around the particle_pool_each call and is null otherwise.
EffectInstance* g_emitter = nullptr;  // the emitter whose sparks particle_pool_each steps

GameObject* actor_of(const EffectInstance* e) { return fx2::owner_of(e); }
bool aura_gone(const GameObject* actor) {
  return fx2::leaving(actor) || (actor->effect_marks & fx31::kAuraEnded) != 0;
}
// Needs both marks, whereas the emitter launches on the active mark alone; a flicker that clears
// just the shown mark hides flames and glow but not the sparks.
bool aura_shown(const GameObject* actor) {
  constexpr uint32_t kBoth = fx31::kAuraActive | fx31::kAuraShown;
  return (actor->effect_marks & kBoth) == kBoth;
}

// Velocity and acceleration serve as storage for the local point and direction here; they are not
// motion. Code that moved these instances by their velocity would destroy the place.
void set_place(EffectInstance* e, const Place& p) {
  e->velocity = p.point;
  e->acceleration = p.direction;
}
// The local point and direction of the instance's place through joint 0 of the actor's model.
Vec4 place_point(const EffectInstance* e, const GameObject* actor) {
  return fx2::joint_point(actor, 0, e->velocity);
}
// Falls back to the local direction when the model has no matrix for joint 0.
Vec4 place_direction(const EffectInstance* e, const GameObject* actor) {
  const Mat4* m = fx2::joint_matrix(actor, 0);
  return m != nullptr ? fx2::turned(*m, e->acceleration) : e->acceleration;
}

// A child of the emitter's own bank and entry.
EffectInstance* aura_child(EffectInstance* emitter, uint8_t kind, GameObject* actor) {
  // Keeps the low 24 bits of the id and swaps the kind in the top byte. The configuration byte is
  // handed down so that flames and glow choose places matching the emitter's.
  EffectInstance* c =
      effect_create((emitter->id & 0x00ffffffu) | uint32_t(kind) << 24, emitter->category);
  if (c == nullptr) return nullptr;
  c->position = emitter->position;
  c->owner = actor;
  c->parameters[kConfig] = emitter->parameters[kConfig];
  return c;
}

ParticlePool* pool(const EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }

// A negative image means an animated spark starting at a random record of list 2 or 3 with a
// random rotation. Otherwise the image is still and upright, with two records to choose from.
void spark_image(EffectInstance* e, AuraSpark* s) {
  const int8_t image = fx2::param_s8(e, kImage);
  uint32_t list, record;
  if (image < 0) {
    s->animated = 1;
    s->sprite.rotation = uint16_t(Rand::bits(kAngleBits));
    record = Rand::bits(15);
    list = kStillList + Rand::bits(1);
  } else {
    s->animated = 0;
    s->sprite.rotation = 0;
    record = 2 * uint32_t(image) + Rand::bits(1);
    list = kStillList;
    // Each list covers eight images of two records. Image 10 gives record 20 or 21, which becomes
    // record 4 or 5 of the second list.
    if (uint32_t(image) >= kListImages) {
      list = kStillListB;
      record -= 2 * kListImages;
    }
  }
  EffectFrameRecord* f = effect_frame_list_find(e, list, record);
  s->sprite.frame = emu::cptr<EffectFrameRecord>(emu::to_addr(f));
  s->frames_left = f != nullptr ? f->duration : 0;
  s->list = uint8_t(list);
}

void launch(EffectInstance* e, GameObject* actor) {
  auto* s = reinterpret_cast<AuraSpark*>(particle_alloc(pool(e)));
  // With all 64 entries in use this launch is dropped, and the next one comes after the usual
  // interval.
  if (s == nullptr) return;
  s->sprite.turned = 1;
  s->sprite.blend = e->blend;
  s->sprite.palette = e->palette;
  s->sprite.colour = kSparkColour;
  s->sprite.scale = kSparkSize;
  s->state = kLaunched;
  s->sprite.position = place_point(e, actor);
  const float speed =
      fx2::param_float(e, kLaunchBase) + Rand::r() * fx2::param_float(e, kLaunchSpan);
  const Vec4 v = fx2::scaled(place_direction(e, actor), speed);
  s->velocity[0] = v.x;
  s->velocity[1] = v.y;
  s->velocity[2] = v.z;
  // Gives 2 to 5 contacts with the plane and a rest of 24 to 27 updates before the fade.
  s->bounces = uint8_t(2 + Rand::bits(3));
  s->fade_wait = uint8_t(24 + Rand::bits(3));
  const int32_t heading = int32_t(std::atan2(v.x, v.z) * kHeadingScale);
  // Spreads the heading by -255 to +256 steps around the launch direction; bounce() turns it
  // further from there.
  s->heading = uint16_t((heading - int32_t(Rand::bits(511)) + 256) & kAngleBits);
  spark_image(e, s);
}

// One frame of an animated spark's images; false once its list has ended.
bool spark_frames(const EffectInstance* e, AuraSpark* s) {
  const EffectFrameRecord* first = effect_frame_list_find(e, s->list, 0);
  if (first == nullptr || !s->sprite.frame) return false;
  FrameSeq seq{reinterpret_cast<const FrameSeqEntry*>(first),
               reinterpret_cast<const FrameSeqEntry*>(s->sprite.frame.get()), s->frames_left};
  const int32_t running = ascr_frame_seq_step(&seq);
  s->sprite.frame = emu::cptr<EffectFrameRecord>(emu::to_addr(seq.current));
  s->frames_left = seq.frames_left;
  return running != 0;
}

// The new velocity is a fresh push along the turned heading plus 0.2 to 0.7 of the old velocity,
// assuming r() runs from 0 to 1, itself turned by the same heading.
void bounce(const EffectInstance* e, AuraSpark* s) {
  s->heading = uint16_t((s->heading - int32_t(Rand::bits(1023)) + 512) & kAngleBits);
  const float speed =
      fx2::param_float(e, kBounceBase) + Rand::r() * fx2::param_float(e, kBounceSpan);
  Vec4 out, kept;
  ascr_vec_rot_y(out, Vec4{0, 0, speed, 0}, int16_t(s->heading));
  const float share = 0.2f + 0.5f * Rand::r();
  ascr_vec_rot_y(kept,
                 Vec4{s->velocity[0] * share, s->velocity[1] * share, s->velocity[2] * share, 0},
                 int16_t(s->heading));
  s->velocity[0] = out.x + kept.x;
  // Turning about Y leaves the downward speed negative, so the absolute value is what sends the
  // spark up: a fall of -10 with a share of 0.5 leaves at 5.
  s->velocity[1] = ascr_fabs(out.y + kept.y);
  s->velocity[2] = out.z + kept.z;
}

void emitter_set_up(EffectInstance* e, GameObject* actor) {
  // On failure the instance is killed and its buffer stays 0, which fx31_aura_step checks before
  // it goes near the pool.
  if (!particle_pool_create(e, kPoolType, kSparks)) return fx2::kill(e);
  e->flags |= kEffectVisible;
  // Must run before the children and the first launch, as it fills in the place and speeds. An
  // unknown configuration gives no flames, though the glow is still made.
  const uint32_t flames = fx31_aura_config(e);
  for (uint32_t i = 0; i < flames; ++i)
    if (EffectInstance* f = aura_child(e, fx31::kAuraFlame, actor))
      f->parameters[kFlameIndex] = uint8_t(i);
  aura_child(e, fx31::kAuraGlow, actor);
  e->state[kState] = 1;
  e->state[kStep] = e->state[kWork] = e->state[3] = 0;
}

// Where a flame stands and how far it reaches, from joint 0 as it is now.
void flame_place(EffectInstance* e, const GameObject* actor) {
  // A new length is drawn at each placing. With 40 + 8r and r at 0.5 it is 44, and the five points
  // lie 11 apart from base to tip. They are model-space values turned into world points, so a
  // flame stays put until it is placed again.
  const float length =
      fx2::param_float(e, kLengthBase) + Rand::r() * fx2::param_float(e, kLengthSpan);
  fx2::set_param_float(e, kLength, length);
  const Vec4 b = place_point(e, actor);
  const Vec4 d = fx2::scaled(place_direction(e, actor), length);
  Vec4* p = fx2::trail_points(e);
  for (uint32_t i = 0; i < kFlamePoints; ++i) {
    const float t = float(i) / float(kFlamePoints - 1);
    p[i] = Vec4{b.x + d.x * t, b.y + d.y * t, b.z + d.z * t, 1.0f};
  }
}

void flame_frames(EffectInstance* e) {
  // Base 2 reaches lists 4 to 7 and base 6 lists 8 to 11, depending on the choice 0-3.
  effect_frame_list(e, kFlameLists + e->parameters[kFrameBase] + e->parameters[kChoice]);
}

}  // namespace

// Copies a configuration into the instance and returns its number of flames. An unknown one
// returns 0 and leaves the parameters as they were.
uint32_t fx31_aura_config(EffectInstance* e) {
  const uint8_t config = e->parameters[kConfig];
  if (config >= std::size(kEmitterConfigs)) return 0;
  const EmitterConfig& c = kEmitterConfigs[config];
  set_place(e, c.place);
  e->parameters[kInterval] = c.interval;
  fx2::set_param_float(e, kPull, c.pull);
  fx2::set_param_float(e, kLaunchBase, c.launch);
  fx2::set_param_float(e, kLaunchSpan, c.launch_span);
  fx2::set_param_float(e, kBounceBase, c.bounce);
  fx2::set_param_float(e, kBounceSpan, c.bounce_span);
  return c.flames;
}

void fx31_flame_config(EffectInstance* e) {
  const uint8_t config = e->parameters[kConfig];
  if (config > 1) return;
  const uint8_t i = e->parameters[kFlameIndex];
  // An index past the end of the table uses its last row, so surplus flames would share one place.
  const FlamePlace& f = config == 0 ? kFlames0[std::min<size_t>(i, std::size(kFlames0) - 1)]
                                    : kFlames1[std::min<size_t>(i, std::size(kFlames1) - 1)];
  set_place(e, f.place);
  fx2::set_param_float(e, kLengthBase, f.length);
  fx2::set_param_float(e, kLengthSpan, f.span);
  e->parameters[kFrameBase] = f.frame_base;
  fx2::set_param_s16(e, kFlameSizeBase, int16_t(f.size));
  fx2::set_param_s16(e, kFlameSizeMask, int16_t(f.mask));
}

void fx31_glow_config(EffectInstance* e) {
  const uint8_t config = e->parameters[kConfig];
  // The size parameters below are set for any configuration; an unknown one merely keeps the point
  // the instance already has.
  if (config < std::size(kGlowPoints)) e->velocity = kGlowPoints[config];
  fx2::set_param_s16(e, kGlowSizeBase, int16_t(kGlowSize));
  fx2::set_param_s16(e, kGlowSizeMask, int16_t(kGlowMask));
}

// The pool's per-entry callback: 0 gives the spark up, 1 keeps it. Needs g_emitter set, as pull,
// bounce speeds and plane all come from the emitter.
int32_t fx31_aura_spark_step(ParticleEntry* entry) {
  auto* s = reinterpret_cast<AuraSpark*>(entry);
  const EffectInstance* e = g_emitter;
  switch (s->state) {
    case kLaunched:
      // Holds the spark at its launch point for one update before it starts to move.
      s->state = kFlying;
      return 1;
    case kFlying: {
      // An animated spark can end in flight, when its images run out before it has used up its
      // bounces.
      if (s->animated && !spark_frames(e, s)) return 0;
      s->sprite.position.x += s->velocity[0];
      s->sprite.position.y += s->velocity[1];
      s->sprite.position.z += s->velocity[2];
      s->velocity[1] -= fx2::param_float(e, kPull);
      // The plane is the height of the emitter instance, not of the model point the sparks leave
      // from.
      const float plane = e->position.y;
      if (plane < s->sprite.position.y) return 1;
      // From the first contact on, a still spark runs through its list's frames as well, beginning
      // at the record it was launched with.
      s->animated = 1;
      s->sprite.position.y = plane;
      // The last contact does not bounce: a count of 2 gives one bounce and then rest on the
      // plane.
      if (--s->bounces == 0)
        s->state = kWaiting;
      else
        bounce(e, s);
      return 1;
    }
    case kWaiting:
      if (--s->fade_wait == 0) s->state = kFading;
      return 1;
    default: {
      const int32_t a = int32_t(s->sprite.colour >> 24);
      if (a <= kSparkFade) return 0;
      s->sprite.colour = (s->sprite.colour & 0x00ffffffu) | uint32_t(a - kSparkFade) << 24;
      return 1;
    }
  }
}

void fx31_aura_step(EffectInstance* e) {
  GameObject* actor = actor_of(e);
  if (actor != nullptr && aura_gone(actor)) {
    // Dropping the owner lets the emitter outlive the aura without touching the actor again, while
    // the sparks in the air finish.
    e->owner = nullptr;
    actor = nullptr;
  }
  if (e->state[kState] == 0) {
    if (actor == nullptr) return fx2::kill(e);
    emitter_set_up(e, actor);
    if (e->buffer == 0) return;
  }
  if (e->state[kState] == 1) {
    if (actor == nullptr) {
      // State 2 launches nothing more and waits for the pool to empty.
      e->state[kState] = 2;
    } else if (e->state[kStep] > 0) {
      --e->state[kStep];
    } else {
      if (actor->effect_marks & fx31::kAuraActive) launch(e, actor);
      // The counter restarts even when the actor is not active. Interval 0 allows a launch on each
      // update, interval 1 on every second one.
      e->state[kStep] = e->parameters[kInterval];
    }
  }
  g_emitter = e;
  const int32_t kept = particle_pool_each(pool(e), fx31_aura_spark_step);
  g_emitter = nullptr;
  // Ends only once no spark was kept, because the sparks live in this instance's buffer.
  if (e->state[kState] == 2 && kept == 0) fx2::kill(e);
}

void fx31_aura_flame_step(EffectInstance* e) {
  GameObject* actor = actor_of(e);
  if (actor == nullptr || aura_gone(actor)) return fx2::kill(e);
  if (e->state[kState] == 0) {
    // Packs four bytes: kind 0x10, points less one 0x04, tail alpha 0x70 and start mode 0x01,
    // together 0x01700410.
    const uint32_t look = kFlameTrailKind | (kFlamePoints - 1) << 8 |
                          uint32_t(kFlameTailAlpha) << 16 | uint32_t(kFlameStartMode) << 24;
    // The trail has to exist before flame_place writes its points, and the configuration must be
    // loaded before the frame list and the place are worked out from it.
    if (!trail_create(e, look)) return fx2::kill(e);
    e->flags = kEffectVisible;
    e->colour = kFlameColour;
    e->depth_bias = kFlameBias;
    fx31_flame_config(e);
    e->parameters[kChoice] = uint8_t(Rand::bits(3));
    flame_frames(e);
    e->state[kState] = 1;
    e->state[kStep] = uint8_t(2 + Rand::bits(1));
    e->state[kWork] = 0;
    flame_place(e, actor);
  }
  if (!aura_shown(actor)) {
    e->flags &= uint16_t(~kEffectVisible);
    // Remembers the gap, so that the next shown frame puts the flame where the model is by then.
    e->state[kWork] = kHidden;
    return;
  }
  e->flags |= kEffectVisible;
  if (e->state[kStep] == 0) {
    // Moves on by one or two of the four choices, so the same list is never picked twice running.
    // Each choice lasts three or four shown updates.
    e->parameters[kChoice] = uint8_t((e->parameters[kChoice] + 1 + Rand::bits(1)) & 3);
    flame_frames(e);
    e->state[kStep] = uint8_t(2 + Rand::bits(1));
  } else {
    --e->state[kStep];
  }
  if (e->state[kWork] == kHidden) {
    flame_place(e, actor);
    e->state[kWork] = 0;
  }
  e->scale = uint16_t(uint16_t(fx2::param_s16(e, kFlameSizeBase)) +
                      Rand::bits(uint16_t(fx2::param_s16(e, kFlameSizeMask))));
  fx2::trail_alpha(e);
  trail_push(e, 0);
}

// Placed like the flames: once when first shown and again after each hidden phase, staying still
// in between.
void fx31_aura_glow_step(EffectInstance* e) {
  GameObject* actor = actor_of(e);
  if (actor == nullptr || aura_gone(actor)) return fx2::kill(e);
  bool place = false;
  if (e->state[kState] == 0) {
    e->flags = kEffectVisible;
    e->colour = kGlowColour;
    e->depth_bias = kGlowBias;
    e->draw_kind = 1;
    fx31_glow_config(e);
    effect_frame_list(e, kGlowList);
    e->state[kState] = 1;
    place = true;
  }
  // If the very first update is a hidden one, the local place flag is lost, but the mark in the
  // work byte makes the first shown frame place the glow all the same.
  if (!aura_shown(actor)) {
    e->flags &= uint16_t(~kEffectVisible);
    e->state[kWork] = kHidden;
    return;
  }
  e->flags |= kEffectVisible;
  if (place || e->state[kWork] == kHidden) {
    e->position = place_point(e, actor);
    e->state[kWork] = 0;
  }
  // Size 64 to 79 and any rotation, drawn anew each shown frame, make the glow shimmer.
  e->scale = uint16_t(uint16_t(fx2::param_s16(e, kGlowSizeBase)) +
                      Rand::bits(uint16_t(fx2::param_s16(e, kGlowSizeMask))));
  e->rotation = uint16_t(Rand::bits(kAngleBits));
}
