// em27's own-update effects: the spout emitter and the spray drops, streams, splashes and ripple
// drops it leads to, and the trail emitter with its sparkles.
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/enemy/kinds/em27.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/object/collision_probe.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/water.h"

// Runs the visual effects of a spout and of a trail that follows a moving owner. One update
// routine first checks that the owner still exists, then picks the behaviour from the top byte of
// the effect id. The spout makes drops and streams, a stream makes a splash and ripple drops once
// it has found ground, and the trail emitter makes sparkles. Children take over their parent's
// update routine, so they come back through the same dispatch. Progress lives in the parameter
// block, where phase 0 means the set-up has still to run.
static_assert(sizeof(Em27FxFields) <= sizeof(EffectInstance::parameters));

// The reference points straight into the instance's parameter block, so writes through it last
// from one update to the next. The assertion above keeps the struct from running past that block.
Em27FxFields& em27_fx_fields(EffectInstance* e) {
  return *reinterpret_cast<Em27FxFields*>(e->parameters);
}

namespace {

using F = Em27FxFields;

constexpr uint32_t kSprayCategory = 0x40000, kTrailCategory = 0x400;
constexpr EffectId kSprayFamily = 0x00ff0024, kTrailId = 0x06ff0000, kSparkleId = 0x07ff0002;
constexpr uint16_t kOwnerGoing = 0x18;
constexpr uint16_t kMoving = 0x19, kFramed = 0x1f;
constexpr float kNoGround = -1.0f;
constexpr uint8_t kSpoutJoint = 2;
constexpr uint32_t kTrailWord = 0x17f0403;
constexpr uint32_t kSoundSplash = 0xc002702;
constexpr float kGroundLift = 990.0f;
constexpr float kRippleRadius = 100.0f, kRippleStrength = 2.0f;
constexpr uint16_t kLargeDrop = 32;
constexpr uint16_t kKeptDrops[] = {1, 10, 15, 32};
constexpr int16_t kTrailFrames = 24;
constexpr float kVelocityDrop = 0.04f;

// r: bits 8 and up of the in-place generator's next value; t: its table value.
uint32_t r() { return frand_step(g_System.fast_random[0]) >> 8; }
// Steps the shared generator as r() does. The mask keeps the index inside the table, which needs
// the table size to be a power of two.
float t() { return FastRandTable[r() & (kFastRandTableSize - 1)]; }

uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
// Clamps before packing: a sum above 255 would otherwise lose its high bits, and a negative one
// would turn into a large alpha. The fades rely on this when they overshoot. The three low colour
// bytes stay as they are.
void set_alpha(EffectInstance* e, int32_t a) {
  const uint32_t v = uint32_t(a < 0 ? 0 : a > 255 ? 255 : a);
  e->colour = (e->colour & 0x00ffffffu) | v << 24;
}

Vec4 turn_x(const Vec4& v, int32_t a) {
  const float s = calc_sin(a), c = calc_cos(a);
  return Vec4{v.x, v.y * c - v.z * s, v.y * s + v.z * c, v.w};
}
Vec4 turn_y(const Vec4& v, int32_t a) {
  const float s = calc_sin(a), c = calc_cos(a);
  return Vec4{v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
}
Vec4 scaled(const Vec4& v, float k) { return Vec4{v.x * k, v.y * k, v.z * k, v.w}; }

// Only sets a flag, so the rest of the current update still runs unless the caller returns.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// An effect whose owner is gone or being freed forgets it and ends.
GameObject* owner_of(EffectInstance* e) {
  GameObject* o = e->owner.get();
  // Either bit of kOwnerGoing is enough. The check runs before the routines that read the owner's
  // joints and positions.
  if (o == nullptr || !obj_is_valid(o) || (o->flags & kOwnerGoing)) {
    e->owner = nullptr;
    end(e);
    return nullptr;
  }
  return o;
}

EffectInstance* child(EffectInstance* parent, uint8_t kind, uint32_t family, uint32_t category,
                      GameObject* owner) {
  // The mask drops the top byte of the family before the kind goes in: kind 1 with 0x00ff0024
  // gives 0x01ff0024. That byte is what em27_fx_update dispatches on.
  EffectInstance* c = effect_create(EffectId(uint32_t(kind) << 24 | (family & 0xffffff)), category);
  if (c == nullptr) return nullptr;
  // Without the parent's routine the child would not reach em27_fx_update. Position and parameters
  // are left for the caller to fill in.
  c->update = parent->update;
  c->owner = owner;
  return c;
}

// The x and z velocities stop at zero instead of changing sign (and y where asked).
void stop_at_zero(float& v, float& a) {
  // Tests the next sum, not the present value: 0.02 with an acceleration of -0.03 would cross
  // zero, so both are cleared. Clearing the acceleration too keeps the braking from pushing the
  // effect backwards afterwards.
  if ((v > 0.0f && v + a < 0.0f) || (v < 0.0f && v + a > 0.0f)) {
    v = 0.0f;
    a = 0.0f;
  }
}
void stop_xz(EffectInstance* e) {
  stop_at_zero(e->velocity.x, e->acceleration.x);
  stop_at_zero(e->velocity.z, e->acceleration.z);
}

// One frame of a fade in over the counter: alpha grows by maximum / the counter's old value. A
// counter already at 0 ends the fade at once at the maximum (it would divide by zero). True once
// the fade is done.
bool fade_in(EffectInstance* e, F& f) {
  if (f.counter <= 0) {
    set_alpha(e, f.max_alpha);
    return true;
  }
  // The quotient grows as the counter falls. With a maximum of 63 and a counter of 4 the alpha
  // goes 15, 36, 67, and on the fourth call it is set to exactly 63, so the rounding and the
  // overshoot do not stay.
  const int16_t old = f.counter--;
  set_alpha(e, alpha(e) + f.max_alpha / old);
  if (f.counter > 0) return false;
  set_alpha(e, f.max_alpha);
  return true;
}

// One frame of a fade out: alpha less maximum / counter (or 1); true when the counter is out.
bool fade_out(EffectInstance* e, F& f) {
  int32_t step = f.counter > 0 ? f.max_alpha / f.counter : 1;
  // A maximum smaller than the counter divides to 0, which would leave the alpha standing still.
  // At a counter of 1 the step is the whole maximum, so an effect that starts at its maximum has
  // reached 0 when this returns true.
  if (step == 0) step = 1;
  set_alpha(e, alpha(e) - step);
  return --f.counter <= 0;
}

// ---- Kind 0, spray drop.

bool kept_drop(uint16_t count) {
  for (uint16_t k : kKeptDrops)
    if (k == count) return true;
  return false;
}

// Gives the length of both the hold and the fade-out, drawn anew for each. Counts up to 32 get 27
// to 31 frames. Above 32 the quotient 31 / (count + 1) is 0, so those get 24 or 25.
int16_t drop_hold(const F& f) {
  int32_t n = 24 + int32_t(r() & 1);
  if (f.count <= kLargeDrop)
    n += 3 + int32_t(r() & 3);
  else
    n -= 31 / (int32_t(f.count) + 1);
  return int16_t(n);
}

// Sets up one drop from the spout's count at its making. Counts above 32 fan out and are scaled,
// so the spray weakens as the count runs down. Lower counts go straight down, and of those just
// the ones in kKeptDrops survive.
void drop_setup(EffectInstance* e, F& f, GameObject* owner) {
  e->flags |= kMoving;
  e->colour = 0x7f7f7f7f;
  f.max_alpha = 127;
  set_alpha(e, 0);
  e->scale = uint16_t(15 + (r() & 1));
  e->rotation = uint16_t(15 + (r() & 0xfff));
  e->depth_bias = -40;
  // One draw serves both terms. Its low bits 0, 1, 2 and 3 give lists 0, 2, 2 and 4, so list 2
  // comes up twice as often as the others.
  const uint32_t pick = r();
  effect_frame_list(e, 0, (pick & 3) + (pick & 1));
  Vec4 v{0.0f, -0.5f - t(), 0.0f, 0.0f};
  if (f.count > kLargeDrop) v = turn_y(turn_x(v, 640), int32_t(r() & 0xfff));
  // Taken from the velocity after the turn, so the x and z parts brake along the direction of
  // flight, by 3 percent of the starting speed.
  Vec4 a{-0.03f * v.x, -0.05f, -0.03f * v.z, 0.0f};
  const Vec4 at = kind_joint_at(owner, kSpoutJoint);
  // Starts five velocity steps out from the joint, using the velocity before it is scaled.
  e->position = Vec4{at.x + 5.0f * v.x, at.y + 5.0f * v.y, at.z + 5.0f * v.z, 1.0f};
  // A count of 125 gives 1.248, 33 gives 0.512 and 1 gives 0.256. The kept small drops do not
  // scale their velocity by it, but drop() still uses it for their growth.
  f.scale = float(f.count + 31) * 0.008f;
  if (f.count > kLargeDrop) {
    v = scaled(v, f.scale);
    a = scaled(a, f.scale);
  } else if (!kept_drop(f.count)) {
    end(e);
    return;
  }
  e->velocity = v;
  e->acceleration = a;
  f.phase = 1;
}

void drop(EffectInstance* e, F& f, GameObject* owner) {
  switch (f.phase) {
    case 0:
      drop_setup(e, f, owner);
      // A drop rejected in the set-up has no velocity yet and must not go through the motion steps
      // below.
      if (e->flags & kEffectKillAfter) return;
      break;
    case 1:
      if (fade_in(e, f)) {
        f.counter = drop_hold(f);
        f.phase = 2;
      }
      break;
    case 2:
      if (--f.counter <= 0) {
        f.counter = drop_hold(f);
        f.phase = 3;
      }
      break;
    default:
      if (fade_out(e, f)) end(e);
      break;
  }
  // Changes the acceleration and not the velocity, so the downward pull itself grows from frame to
  // frame.
  e->acceleration.y -= f.count <= kLargeDrop ? 0.01f : 0.01f * f.scale;
  e->rotation = uint16_t(e->rotation + 3);
  // The cast cuts the growth to whole units: 4 a frame for a count of 125, 2 for 33 and 1 for a
  // count of 1.
  e->scale = uint16_t(e->scale + uint16_t(4.0f * f.scale));
  stop_xz(e);
}

// ---- Kind 1, splash.

void splash(EffectInstance* e, F& f) {
  switch (f.phase) {
    case 0:
      e->flags |= kFramed;
      e->colour = 0x7f7f7f7f;
      // The splash has no fade-in. It starts at its full alpha of 127, holds for 31 to 34 frames
      // and fades over a newly drawn 31 to 34.
      f.max_alpha = alpha(e);
      e->blend = 2;
      e->depth_bias = -20;
      e->rotation = uint16_t(15 + (r() & 0xfff));
      e->scale = uint16_t(127 + (r() & 15));
      f.counter = int16_t(31 + (r() & 3));
      effect_frame_list(e, 0, 0);
      e->position.y += 10.0f;
      f.phase = 1;
      break;
    case 1:
      if (--f.counter <= 0) {
        f.counter = int16_t(31 + (r() & 3));
        f.phase = 2;
      }
      break;
    default:
      if (fade_out(e, f)) end(e);
      break;
  }
  // The mask 0x2f leaves out bit 4, so the growth is 0 to 15 or 32 to 47 in a frame.
  e->scale = uint16_t(e->scale + (r() & 0x2f));
}

// ---- Kind 3, ripple drop.

void ripple(EffectInstance* e, F& f) {
  switch (f.phase) {
    case 0: {
      e->flags |= kFramed;
      e->colour = 0x3f7f7f7f;
      // Must be read before the alpha is cleared on the next line. It keeps 63 from the colour's
      // top byte as the level the fade-in climbs to.
      f.max_alpha = alpha(e);
      set_alpha(e, 0);
      e->depth_bias = -20;
      e->rotation = uint16_t(15 + (r() & 0xfff));
      e->scale = uint16_t(15 + (r() & 7));
      f.counter = int16_t(4 + (r() & 3));
      effect_frame_list(e, 0, 0);
      e->position.y += 10.0f;
      Vec4 v{0.0f, 1.0f + 3.0f * t(), 0.0f, 0.0f};
      v = turn_y(turn_x(v, 0x1ff), int32_t(r() & 0x7ff));
      e->velocity = v;
      e->acceleration = Vec4{-0.01f * v.x, -0.1f, -0.01f * v.z, 0.0f};
      // The water is pushed once for each ripple drop, in its set-up frame, at the position
      // already raised by 10.
      water_add_impulse_radius(e->position, kRippleRadius, kRippleStrength);
      f.phase = 1;
      break;
    }
    case 1:
      // Together with the common step below, the drop grows by 5 a frame while fading in and by 1
      // afterwards.
      e->scale = uint16_t(e->scale + 4);
      if (fade_in(e, f)) {
        f.counter = int16_t(8 + (r() & 3));
        f.phase = 2;
      }
      break;
    case 2:
      if (--f.counter <= 0) {
        f.counter = int16_t(8 + (r() & 3));
        f.phase = 3;
      }
      break;
    default:
      if (fade_out(e, f)) end(e);
      break;
  }
  e->acceleration.y -= 0.005f;
  e->scale = uint16_t(e->scale + 1);
  e->rotation = uint16_t(e->rotation + 15);
  stop_xz(e);
}

// ---- Kind 2, stream.

TrailBuffer* trail_of(EffectInstance* e) {
  return e->buffer != 0 ? emu::to_ptr<TrailBuffer>(e->buffer) : nullptr;
}

// Puts the stream near the spout joint, 40 lower and shifted by table values. It depends on a
// trail buffer, so the stream ends at once when none can be created.
void stream_setup(EffectInstance* e, F& f, GameObject* owner) {
  e->flags |= kFramed;
  e->colour = 0x7f7f7f7f;
  f.max_alpha = 127;
  e->scale = uint16_t(2047 + (r() & 0x7ff));
  e->depth_bias = -20;
  f.counter = int16_t(104 + (r() & 15));
  effect_frame_list(e, 0, r() & 3);
  const Vec4 at = kind_joint_at(owner, kSpoutJoint);
  const float t1 = t(), t2 = t(), t3 = t();
  e->position = Vec4{at.x + 10.0f * t1, at.y + 10.0f * t2 - 40.0f, at.z + 10.0f * t3, 1.0f};
  e->velocity = Vec4{0.0f, -2.0f - 3.0f * t(), 0.0f, 0.0f};
  if (trail_create(e, kTrailWord) == 0) end(e);
}

void stream_ground(EffectInstance* e, F& f, GameObject* owner) {
  if (f.ground == kNoGround) {
    const Vec4 above{e->position.x, e->position.y + kGroundLift, e->position.z, 1.0f};
    float h = 0.0f;
    // A non-zero result means no ground, and the search is repeated on the next update. The probe
    // starts 990 above the stream so that ground higher than the stream itself can be found too.
    if (collision_ground_height(collision_world(), above, &h, nullptr) != 0) return;
    // Storing the height closes this branch, so the sound and the splash come once per stream.
    // They come when the probe succeeds, not when the stream has fallen that far, and a splash
    // that could not be created is not tried again.
    f.ground = h;
    const Vec4 at{e->position.x, h, e->position.z, 1.0f};
    se_request(kSoundSplash, 0, &at, 0, 0, 0, 0);
    if (EffectInstance* s = child(e, kEm27Splash, kSprayFamily, kSprayCategory, owner))
      s->position = at;
  }
  // While the stream is flowing, about every second frame adds a ripple drop at the height found
  // earlier.
  if (f.phase <= 1 && (r() & 1) != 0)
    if (EffectInstance* d = child(e, kEm27Ripple, kSprayFamily, kSprayCategory, owner))
      d->position = Vec4{e->position.x, f.ground, e->position.z, 1.0f};
}

// Moves the trail's points by hand before the push. The loops include index n, so the buffer has
// to hold n + 1 points. While flowing, the points all drop by three times the velocity. While
// draining, the drop grows along the trail: with n = 4 the points take 0, 0.25, 0.5, 0.75 and 1 of
// it.
void stream_trail(EffectInstance* e, F& f, GameObject* owner) {
  TrailBuffer* tb = trail_of(e);
  if (tb == nullptr) return;
  Vec4* p = tb->points.get();
  const uint32_t n = tb->n;
  if (p != nullptr) {
    if (f.phase <= 1) {
      for (uint32_t i = 0; i <= n; ++i) p[i].y += 3.0f * e->velocity.y;
    } else {
      // Draining: the stream hangs from the spout.
      for (uint32_t i = 0; i <= n; ++i) p[i].y += float(i) / float(n != 0 ? n : 1) * e->velocity.y;
      p[0] = kind_joint_at(owner, kSpoutJoint);
    }
  }
  trail_push(e, kTrailShift);
}

void stream(EffectInstance* e, F& f, GameObject* owner) {
  // Phase 0 is the set-up frame; the phases' counting starts on the next update.
  switch (f.phase) {
    case 0:
      stream_setup(e, f, owner);
      if (e->flags & kEffectKillAfter) return;
      break;
    case 1:
      // The scale is unsigned and would wrap below 0. The smallest start, 2047, reaches 23 after
      // 88 frames and stays there, while this phase lasts at least 104.
      if (e->scale > 23) e->scale = uint16_t(e->scale - 23);
      if (--f.counter <= 0) {
        f.counter = int16_t(31 + (r() & 15));
        f.phase = 2;
      }
      break;
    default:
      if (--f.counter <= 0) end(e);
      break;
  }
  stream_ground(e, f, owner);
  e->velocity.y -= kVelocityDrop;
  stream_trail(e, f, owner);
  // Phase 0 is kept until here so that the ground and trail steps treat the set-up frame as
  // flowing.
  if (f.phase == 0) f.phase = 1;
}

// ---- Kind 5, spout emitter.

void spout(EffectInstance* e, F& f, GameObject* owner) {
  if (f.phase == 0) {
    f.count = kEm27SpoutDrops;
    f.streams = kEm27SpoutStreams;
    f.phase = 1;
  }
  if (f.count != 0) {
    if (EffectInstance* d = child(e, kEm27Drop, kSprayFamily, kSprayCategory, owner)) {
      // Copied before the decrement, so the first drop gets 125 and the last gets 1. The drop's
      // size, spread and survival follow from this number.
      em27_fx_fields(d).count = f.count;
      em27_fx_fields(d).ground = kNoGround;
    }
    // Counts down even when no drop could be created, so a full effect pool cannot keep the
    // emitter alive.
    --f.count;
  }
  if (f.streams != 0) {
    if (EffectInstance* s = child(e, kEm27Stream, kSprayFamily, kSprayCategory, owner)) {
      // stream_ground takes any other value as a height already found and would then skip the
      // sound and the splash.
      em27_fx_fields(s).ground = kNoGround;
      em27_fx_fields(s).flag_byte = 0;
    }
    --f.streams;
  }
  if (f.count == 0 && f.streams == 0) end(e);
  e->velocity.y -= kVelocityDrop;
}

// ---- Kind 6, trail emitter, and kind 7, sparkle.

void trail(EffectInstance* e, F& f, GameObject* owner) {
  // Two sparkles an update over 24 updates make at most 48. They are placed before the emitter
  // moves, and a failed creation does not stop it from following the owner.
  for (int n = 0; n < 2; ++n) {
    EffectInstance* s = child(e, kEm27Sparkle, kSparkleId, kTrailCategory, owner);
    if (s == nullptr) continue;
    s->position = e->position;
    s->flags |= kMoving;
    s->blend = 0;
    em27_fx_fields(s).blink = uint8_t(r() & 1);
  }
  // Adds the owner's movement since the previous position, so the emitter keeps the offset it was
  // spawned with.
  e->position.x += owner->position.x - owner->prev_position.x;
  e->position.y += owner->position.y - owner->prev_position.y;
  e->position.z += owner->position.z - owner->prev_position.z;
  if (++f.counter >= kTrailFrames) end(e);
}

void sparkle(EffectInstance* e, F& f) {
  if (f.phase == 0) {
    e->colour = 0x10787f7c;
    const uint32_t a = r() & 0x7f, b = r() & 0x3f;
    e->scale = uint16_t(a + b);
    e->rotation = uint16_t(r() & 0xfff);
    e->depth_bias = -20;
    effect_frame_list(e, 0, r() & 1);
    const float t1 = t(), t2 = t(), t3 = t();
    e->velocity = Vec4{(t1 - 0.5f) * 2.5f, 6.0f * t2, (t3 - 0.5f) * 2.5f, 0.0f};
    // Braking by a fiftieth of the starting velocity would take 50 frames to stop the sparkle. Its
    // alpha of 16, losing 1 every second or third frame, runs out after 32 or 48.
    e->acceleration = scaled(e->velocity, -0.02f);
    f.phase = 1;
  }
  stop_at_zero(e->velocity.y, e->acceleration.y);
  e->scale = uint16_t(e->scale + 4);
  const int16_t every = f.blink != 0 ? 3 : 2;
  if (++f.counter >= every) {
    f.counter = 0;
    set_alpha(e, alpha(e) - 1);
  }
  if (alpha(e) == 0) end(e);
}

}  // namespace

void em27_fx_update(EffectInstance* e) {
  GameObject* owner = owner_of(e);
  if (owner == nullptr) return;
  F& f = em27_fx_fields(e);
  switch (uint8_t(e->id >> 24)) {
    case kEm27Drop:
      drop(e, f, owner);
      break;
    case kEm27Splash:
      splash(e, f);
      break;
    case kEm27Stream:
      stream(e, f, owner);
      break;
    case kEm27Ripple:
      ripple(e, f);
      break;
    case kEm27Spout:
      spout(e, f, owner);
      break;
    case kEm27Trail:
      trail(e, f, owner);
      break;
    case kEm27Sparkle:
      sparkle(e, f);
      break;
    default:
      end(e);
      break;
  }
}

EffectInstance* em27_spawn_effect(GameObject* owner, const Vec4& position) {
  EffectInstance* e = effect_create(kTrailId, kTrailCategory);
  if (e == nullptr) return nullptr;
  e->position = position;
  // The children made by trail() copy this routine id, so setting it here covers the sparkles as
  // well.
  e->update = effect_routine_id(em27_fx_update);
  em27_fx_fields(e).counter = 0;
  // Without an owner the first update would end the effect.
  e->owner = owner;
  return e;
}
