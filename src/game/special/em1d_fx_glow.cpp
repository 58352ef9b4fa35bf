// em1d's body glows: the glow that rises over the body's joint points, the body glow with its
// frontal bursts and the floor trail it starts, and the ground effect with its dust, sparkles
// and floor rings.
#include "game/effect/ascr_shared.h"
#include "game/part/wp9b_floor.h"
#include "game/special/em1d_fx_internal.h"
#include "sdk/vu0_math.h"

namespace em1dfx {

namespace {

constexpr int16_t kGlowDepth = -40;
constexpr uint16_t kBodyPool = 700, kTrailPool = 240, kGroundPool = 256;
constexpr float kRiseStep = 30.0f;
// Matches the 64 bits of Params::lit_mask, where bit i stands for point i; a higher cap would need
// a wider mask, as glow_rise shifts by the point number.
constexpr uint32_t kMaxPoints = 64;

// Bits of the owner's frame_flags, read afresh each frame through signals(). The kKeep bits hold
// an effect alive, and clearing one starts its ending.
constexpr uint32_t kKeepGround = 0x10, kDust = 0x20, kRing = 0x40, kKeepGlow = 0x80, kBurst = 0x100,
                   kHold = 0x200;
constexpr uint32_t kGlowSound = 0x4f001d02, kBurstLoop = 0x50001d02, kGroundLoop = 0x51001d02;
constexpr uint8_t kBodyEndFrames = 45, kTrailEndFrames = 50, kTrailDelay = 5;
constexpr uint32_t kBurstJoint = 10, kTrailJointA = 4, kTrailJointB = 8;

enum : uint8_t { kSoundStart = 0, kSoundWait = 1, kSoundLoop = 2, kSoundDone = 3 };
// Both enums are stored in the same Params::sound_step byte, but the looping state is 2 for the
// body glow and 1 for the ground effect, so the two sets must not be mixed.
enum : uint8_t { kGroundSoundStart = 0, kGroundSoundLoop = 1, kGroundSoundDone = 2 };

uint32_t capped_points(const GameObject* o) {
  const uint32_t n = point_count(o);
  return n > kMaxPoints ? kMaxPoints : n;
}

// Draws from the full point count, not the capped one, so points past the 64th can be picked too.
// The zero test comes first because the modulo would otherwise divide by zero.
Vec4 random_point(const GameObject* o) {
  const uint32_t n = point_count(o);
  if (n == 0) return o ? o->position : Vec4{0, 0, 0, 1};
  return point_at(o, point_word(o, list0_point(o, rand_int32() % n)));
}

// Run after emission and just before walk, so a kHold raised this frame already stops this frame's
// movement. Emission itself goes on while held.
void keep_moving(EffectInstance* e, const GameObject* owner) {
  params(e).move_on = (signals(owner) & kHold) ? 0 : 1;
}

// The frontal burst: 32 particles from 80 units ahead of joint 10 in a cone about the facing.
void frontal_burst(EffectInstance* e, const GameObject* owner) {
  Vec4 ahead{0, 0, 0, 0};
  ascr_vec_rot_y(ahead, Vec4{0, 0, 80, 0}, owner->angles.y);
  const Vec4 joint = joint_at(owner, kBurstJoint);
  const Vec4 centre{joint.x + ahead.x, joint.y + ahead.y, joint.z + ahead.z, 1.0f};
  Vec4 axis{ahead.x, ahead.y, ahead.z, 0.0f};
  Vu0NormalizeVector(axis, axis);
  const Mat4 r = onto(axis);
  for (uint32_t i = 0; i < 32; ++i) {
    Particle* p = take(e);
    if (p == nullptr) continue;
    spark_look(e, p, 3, 48, 224, 63);
    // The result is dropped, but the draw still advances the shared generator; removing it would
    // change every later value.
    draw();
    const uint32_t w = draw();
    const int32_t spread = int32_t(((w >> 11) & 127) + ((w >> 8) & 255));
    // spread lies in 0 to 382, so odd particles tilt between -608 and -226 and even ones between
    // -990 and -608, filling both sides of the middle angle.
    const int32_t tilt = (i & 1) ? -608 + spread : -608 - spread;
    // Each pair of particles shares one of sixteen sectors 256 units wide, together covering 0 to
    // 4095. Particle 5, for example, falls in sector 2 and gets a turn of 512 to 767.
    const int32_t turn = int32_t(bits(14, 255) + (i / 2) * 256);
    const float vy = -2 - 0.5f * q(11);
    const float vz = 20 + 5 * q(14);
    cone_burst(p, tilt, turn, Vec4{0, vy, vz, 0}, r, centre);
    // A hundredth of the velocity, reversed, so it must follow cone_burst, which sets vel.
    p->acc = Vec4{-0.01f * p->vel.x, -0.01f * p->vel.y, -0.01f * p->vel.z, 0.0f};
    p->life = 0;
    p->countdown = 0;
    p->hue = uint8_t(bits(17, 3));
    p->joint_word = 24 + bits(8, 15);
  }
}

}  // namespace

void glow_setup(EffectInstance* e, const GameObject* owner) {
  params(e).rise_y = owner->position.y;
  params(e).lit = 0;
  params(e).lit_mask = 0;
}

// Lights each point once, when the rising height reaches it. rise_y starts at the owner's height
// at set-up and climbs 30 a call without following the owner, while points are tested where they
// are now. A still point 70 above the start is lit on the fourth call, when rise_y is 90.
void glow_rise(EffectInstance* e, const GameObject* owner, uint8_t mode) {
  Params& f = params(e);
  const uint32_t n = capped_points(owner);
  for (uint32_t i = 0; i < n; ++i) {
    if (f.lit_mask & (uint64_t(1) << i)) continue;
    const uint32_t jw = point_word(owner, list0_point(owner, i));
    if (point_at(owner, jw).y > f.rise_y) continue;
    if (Particle* p = take(e)) glow_look(e, p, jw, mode);
    // Counted and masked even when the pool gave no particle, so a full pool cannot keep the rise
    // from finishing; that point is not tried again.
    ++f.lit;
    f.lit_mask |= uint64_t(1) << i;
  }
  // With no points at all this holds at once, and the rise ends on its first call.
  if (f.lit >= n) phase(e) = 2;
  f.rise_y += kRiseStep;
}

void sparkles(EffectInstance* e, const GameObject* owner, const Vec4* from) {
  const Vec4 root = joint_at(owner, 0);
  const uint32_t n = 3 + bits(8, 1);
  for (uint32_t i = 0; i < n; ++i) {
    Particle* p = take(e);
    if (p == nullptr) continue;
    spark_look(e, p, 7, 48, 128, 63);
    p->pos = random_point(owner);
    p->pos.x += jitter(30, 11);
    p->pos.y += jitter(10, 14);
    p->pos.z += jitter(30, 17);
    // Taken after the jitter, so without `from` each spark drifts away from joint 0 along its own
    // final position. With `from`, all sparks of the call share one direction.
    const Vec4 d = from ? drift_direction(*from, root) : horizontal_direction(p->pos, root, owner);
    const float s = 0.12f + 0.12f * q(11);
    const float lift = 0.18f + 0.18f * q(14);
    const uint8_t hue = uint8_t(bits(11, 3));
    const uint16_t grow = uint16_t(24 + bits(14, 7));
    drift_spark(p, d, s, lift, hue, grow);
  }
}

// Phase 1 lights the points, phase 2 keeps the lit body sparkling, and phase 3 only walks what is
// left until the pool empties. Set-up falls through, so the first frame already emits.
void body_glow(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  Params& f = params(e);
  // Also covers a null owner, which the code below dereferences freely.
  if (leaving(owner)) {
    // A loop plays until it is stopped: it must not outlive its instance.
    if (phase(e) != 0 && f.sound_step == kSoundLoop) sound_stop(e, kBurstLoop);
    end(e);
    return;
  }
  if (phase(e) == 0) {
    if (!pool_start(e, kBodyPool, kGlowDepth)) return;
    f.move_on = 1;
    glow_setup(e, owner);
    f.sound_step = kSoundStart;
    phase(e) = 1;
    sub(e) = count(e) = variant(e) = 0;
  }
  const uint32_t s = signals(owner);
  if (phase(e) == 1 || phase(e) == 2) {
    if (phase(e) == 1) glow_rise(e, owner, kModeCycle | kModeFollowPoint);
    if ((s & kKeepGlow) && (s & kBurst)) {
      if (count(e) == 0) {
        if (EffectInstance* trail = make(e->category, 26, 1, 17)) trail->owner = owner;
        // Marks the trail as requested even if make returned null, so it is attempted once per
        // instance while the burst repeats on every frame with both signals.
        count(e) = 1;
      }
      frontal_burst(e, owner);
    }
    sparkles(e, owner, nullptr);
    // sub 0 waits for kKeepGlow to drop; sub 1 counts 45 further frames, still sparkling, before
    // phase 3. The signal coming back does not cancel the countdown.
    if (sub(e) == 0) {
      if (!(s & kKeepGlow)) {
        sub(e) = 1;
        variant(e) = kBodyEndFrames;
      }
    } else if (--variant(e) == 0) {
      // Lets walk end the instance once its last particle is gone.
      e->flags |= kEnding;
      phase(e) = 3;
    }
  }
  // Runs in every phase, so the loop is still serviced while the last particles fade out.
  switch (f.sound_step) {
    case kSoundStart:
      sound(e, kGlowSound, owner->position);
      f.sound_step = kSoundWait;
      break;
    case kSoundWait:
      if (!(s & kKeepGlow)) {
        // The glow ended before any burst, so the loop is never started.
        f.sound_step = kSoundDone;
      } else if (s & kBurst) {
        sound(e, kBurstLoop, owner->position);
        f.sound_step = kSoundLoop;
      }
      break;
    case kSoundLoop:
      if (loop_frame(e, kBurstLoop, owner->position)) f.sound_step = kSoundDone;
      break;
    default:
      break;
  }
  keep_moving(e, owner);
  walk(e, pstep);
}

void floor_trail(EffectInstance* e) {
  const GameObject* owner = e->owner.get();
  if (leaving(owner)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    if (!pool_start(e, kTrailPool, kGlowDepth)) return;
    // Stays 0 for the whole trail, as keep_moving is not called here.
    params(e).move_on = 0;
    phase(e) = 1;
    sub(e) = 0;
    count(e) = kTrailDelay;
    variant(e) = 0;
  }
  if (phase(e) == 1) {
    // The set-up frame counts too: 5 gives four waiting calls and laying starts on the fifth.
    // kEnding is still clear, so walking the empty pool does not end the instance.
    if (--count(e) != 0) {
      walk(e, pstep);
      return;
    }
    // position and velocity serve as storage for joints 4 and 8, with prev_position and
    // acceleration holding their last places. Filling both pairs alike makes the first distance
    // zero, which gives one sprite per joint.
    e->position = joint_at(owner, kTrailJointA);
    e->velocity = joint_at(owner, kTrailJointB);
    // From here on, walk may end the instance on any frame that leaves its pool empty.
    e->flags |= kEnding;
    e->prev_position = e->position;
    e->acceleration = e->velocity;
    phase(e) = 2;
    sub(e) = count(e) = variant(e) = 0;
  }
  if (phase(e) == 2) {
    e->prev_position = e->position;
    e->acceleration = e->velocity;
    e->position = joint_at(owner, kTrailJointA);
    e->velocity = joint_at(owner, kTrailJointB);
    const Vec4* now[2] = {&e->position, &e->velocity};
    const Vec4* last[2] = {&e->prev_position, &e->acceleration};
    for (int k = 0; k < 2; ++k) {
      const Vec4& c = *now[k];
      const Vec4& pv = *last[k];
      if (!(c.y < kTrailBelow)) continue;
      const float dx = pv.x - c.x, dz = pv.z - c.z;
      // One sprite plus one per 10 units of horizontal travel. A move of 35 gives n = 4 and t = 0,
      // 0.25, 0.5 and 0.75, stopping short of last frame's place, which had its own sprite at t =
      // 0 if it was low enough.
      const uint32_t n = 1 + uint32_t(0.1f * Vu0SqrtAbs(dx * dx + dz * dz));
      const float step = 1.0f / float(n);
      for (uint32_t j = 0; j < n; ++j) {
        Particle* p = take(e);
        if (p == nullptr) continue;
        trail_look(e, p, 32, 160);
        const float t = float(j) * step;
        p->pos = Vec4{c.x + t * (pv.x - c.x), c.y + t * (pv.y - c.y), c.z + t * (pv.z - c.z), 1.0f};
        p->pos.x += jitter(10, 11);
        p->pos.y += 4 * q(14);
        p->pos.z += jitter(10, 17);
        p->mode = kModeCycle;
        p->life = 0;
        p->countdown = uint8_t(16 + bits(8, 3));
        p->hue = uint8_t(bits(11, 15));
        p->joint_word = 0;
      }
    }
    if (sub(e) == 0) {
      if (!(signals(owner) & kKeepGlow)) {
        sub(e) = 1;
        count(e) = kTrailEndFrames;
      }
    } else if (--count(e) == 0) {
      phase(e) = 3;
    }
  }
  walk(e, pstep);
}

// Follows the body glow's phases, but losing kKeepGround ends emission at once, with no countdown
// and even in mid-rise.
void body_ground(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  Params& f = params(e);
  if (leaving(owner)) {
    if (phase(e) != 0 && f.sound_step == kGroundSoundLoop) sound_stop(e, kGroundLoop);
    end(e);
    return;
  }
  if (phase(e) == 0) {
    if (!pool_start(e, kGroundPool, kGlowDepth)) return;
    // Equal positions make the first frame's displacement zero rather than a jump from a stale
    // place.
    e->position = e->prev_position = owner->position;
    f.move_on = 1;
    glow_setup(e, owner);
    f.sound_step = kGroundSoundStart;
    phase(e) = 1;
    sub(e) = 0;
  }
  const uint32_t s = signals(owner);
  if (phase(e) == 1 || phase(e) == 2) {
    if (phase(e) == 1) glow_rise(e, owner, kModeCycle | kModeFloor | kModeFollowPoint);
    if (!(s & kKeepGround)) {
      e->flags |= kEnding;
      phase(e) = 3;
    } else {
      e->prev_position = e->position;
      e->position = owner->position;
      if (s & kDust) {
        // Points back from the new place to the last one. Two particles are shed even at rest,
        // plus one per 5 units moved: 22 units give 2 + 4 = 6.
        const Vec4 d{e->prev_position.x - e->position.x, 0.0f, e->prev_position.z - e->position.z,
                     0.0f};
        const uint32_t n = 2 + uint32_t(0.2f * Vu0SqrtAbs(d.x * d.x + d.z * d.z));
        for (uint32_t i = 0; i < n; ++i) {
          Particle* p = take(e);
          if (p == nullptr) continue;
          spark_look(e, p, 7, 48, 256, 127);
          p->pos = random_point(owner);
          p->pos.y = kFloor + 10 * q(11);
          p->pos.x += jitter(30, 14);
          p->pos.z += jitter(30, 17);
          p->pos.w = 1.0f;
          // The first two stay around the body; the rest are strewn behind it, up to about twice
          // the frame's movement.
          if (i >= 2) {
            const float t = q(8);
            p->pos.x += 2 * t * d.x;
            p->pos.z += 2 * t * d.z;
          }
          p->mode = kModeGrow;
          p->life = 0;
          p->countdown = 0;
          p->hue = uint8_t(bits(17, 3));
          p->joint_word = 8 + bits(8, 7);
        }
      } else {
        sparkles(e, owner, &e->position);
      }
      if (s & kRing) {
        Vec4 centre = e->position;
        Vec4 normal{};
        // The height and zero normal passed in are what the ring uses if the call leaves them
        // unwritten.
        float height = kTrailBelow;
        wp9b_floor_height(centre, &normal, &height);
        centre.y = height;
        centre.w = 1.0f;
        const Mat4 r = onto(Vec4{normal.x, normal.y, normal.z, 0});
        for (uint32_t i = 0; i < 64; ++i) {
          Particle* p = take(e);
          if (p == nullptr) continue;
          spark_look(e, p, 7, 48, 192, 63);
          draw();
          const uint32_t w = draw();
          const int32_t spread = int32_t(((w >> 11) & 127) + ((w >> 8) & 255));
          const int32_t tilt = (i & 1) ? -608 + spread : -608 - spread;
          // Here 32 sectors of 128 units cover 0 to 4095, two particles to each.
          const int32_t turn = int32_t(bits(14, 127) + (i / 2) * 128);
          const float vz = 10 + 4 * q(17);
          cone_burst(p, tilt, turn, Vec4{0, 0, vz, 0}, r, centre);
          p->acc = Vec4{-0.01f * p->vel.x, -0.01f * p->vel.y, -0.01f * p->vel.z, 0.0f};
          p->life = 0;
          p->countdown = 0;
          p->hue = uint8_t(bits(17, 3));
          p->joint_word = 24 + bits(8, 7);
        }
      }
    }
  }
  switch (f.sound_step) {
    case kGroundSoundStart:
      sound(e, kGroundLoop, owner->position);
      f.sound_step = kGroundSoundLoop;
      break;
    case kGroundSoundLoop:
      if (loop_frame(e, kGroundLoop, owner->position)) f.sound_step = kGroundSoundDone;
      break;
    default:
      break;
  }
  keep_moving(e, owner);
  walk(e, pstep);
}

}  // namespace em1dfx
