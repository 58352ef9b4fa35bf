// em1d's limb effects: the trail beside joint 16, the glow on one or both arms with trails from
// the hands, and the one-off burst from one or both hands.
#include "base/rand.h"
#include "game/special/em1d_fx_internal.h"
#include "sdk/vu0_math.h"

namespace em1dfx {

namespace {

// The pool for both arms is exactly two single pools, as each lit arm emits its own sparks. The
// burst pool equals the 64 turns of the loop in hand_burst, which takes one particle per turn.
constexpr uint16_t kTrailPool = 256, kArmPool = 180, kBothArmsPool = 360, kBurstPool = 64;
constexpr int16_t kLimbDepth = -40, kBurstDepth = -20;
constexpr uint32_t kTrailJoint = 16, kArmJointA = 15, kArmJointB = 19;
constexpr uint32_t kHandA = 37, kHandB = 38;
// The trail emits while the owner's signals hold kKeepTrail. kEndTrail merely starts a countdown
// of kTrailEndFrames steps, and losing kKeepTrail stops emission without waiting for it.
constexpr uint32_t kKeepTrail = 0x400, kEndTrail = 0x800;
constexpr uint32_t kTrailSound = 0x55001d02;
constexpr uint8_t kTrailEndFrames = 10;
// The third mask joins the first two, and arm_kept accepts any shared bit, so the two-arm glow
// stays while either arm's signal is up.
constexpr uint32_t kArmMasks[3] = {0x1000, 0x2000, 0x3000};
// Bit k lights side k in the loops of arm_glow; 3 lights both.
constexpr uint8_t kArmSides[3] = {1, 2, 3};

Vec4 hand(const GameObject* o, uint32_t point) { return point_at(o, point_word(o, point)); }

// Hit stop, in this frame or the previous one, and push frames keep the glow alive although the
// signal may be gone. The cast needs an owner that really is an ActorObject.
bool arm_kept(const EffectInstance* e, const GameObject* owner) {
  if (signals(owner) & params(const_cast<EffectInstance*>(e)).signal_mask) return true;
  if (owner->hit_stop != 0 || owner->hit_stop_prev != 0) return true;
  return static_cast<const ActorObject*>(owner)->push_frames != 0;
}

}  // namespace

// The phase tests follow one another without else, so the first call sets up, emits and walks. In
// phase 2 nothing new is emitted and the walk alone carries the remaining particles.
void joint_trail(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (leaving(owner)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    if (!pool_start(e, kTrailPool, kLimbDepth)) return;
    // Ending from the start: every particle runs its whole life.
    e->flags |= kEnding;
    // Not a speed here: this is the fixed offset that joint_apply takes through joint 16 on each
    // emitting step.
    e->velocity = Vec4{-20, -5, 0, 1.0f};
    params(e).move_on = 1;
    e->position = joint_apply(owner, kTrailJoint, e->velocity);
    // Equal positions make the first step's distance zero, so it emits the minimum of 2 particles.
    e->prev_position = e->position;
    sound(e, kTrailSound, joint_at(owner, kTrailJoint));
    phase(e) = 1;
    sub(e) = 0;
  }
  if (phase(e) == 1) {
    e->prev_position = e->position;
    e->position = joint_apply(owner, kTrailJoint, e->velocity);
    // d points back from the new position to the previous one; t = 0 is therefore the newest end
    // of the trail.
    const Vec4 d{e->prev_position.x - e->position.x, e->prev_position.y - e->position.y,
                 e->prev_position.z - e->position.z, 0.0f};
    // Height is left out of the distance. A move of 52 units across the floor gives 2 + 10 = 12
    // particles, spaced a twelfth of the way apart. The 2 also keeps the division below from
    // meeting zero.
    const uint32_t n = 2 + uint32_t(0.2f * Vu0SqrtAbs(d.x * d.x + d.z * d.z));
    const float step = 1.0f / float(n);
    const Vec4 root = joint_at(owner, 0);
    for (uint32_t i = 0; i < n; ++i) {
      Particle* p = take(e);
      // An empty pool costs this particle alone; the others keep their places, since t comes from
      // i.
      if (p == nullptr) continue;
      trail_look(e, p, 40, 192);
      const float t = float(i) * step;
      p->pos =
          Vec4{e->position.x + t * d.x, e->position.y + t * d.y, e->position.z + t * d.z, 1.0f};
      p->pos.x += jitter(20, 11);
      p->pos.y += jitter(10, 14);
      p->pos.z += jitter(20, 17);
      const Vec4 dir = drift_direction(e->position, root);
      const float s = 0.08f + 0.12f * q(11);
      const float lift = 0.01f + 0.03f * q(14);
      p->acc = Vec4{dir.x * s, lift, dir.z * s, 0.0f};
      p->vel = Vec4{0, 0, 0, 0};
      p->mode = kModeCycle | kModeMove;
      p->life = 0;
      p->countdown = uint8_t(16 + bits(8, 3));
      p->hue = uint8_t(bits(11, 15));
      p->joint_word = 0;
    }
    const uint32_t s = signals(owner);
    // The step that sees kEndTrail sets count to 10 without lowering it, so ten more steps emit
    // before phase 2. Emission comes before this test, so the last of them still adds its
    // particles.
    if (sub(e) == 0) {
      if (s & kEndTrail) {
        sub(e) = 1;
        count(e) = kTrailEndFrames;
      }
    } else if (--count(e) == 0) {
      phase(e) = 2;
    }
    if (!(s & kKeepTrail)) phase(e) = 2;
  }
  walk(e, pstep);
}

void arm_glow(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  Params& f = params(e);
  if (leaving(owner)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    // Subtypes above 2 are treated as 2, both arms, which keeps the mask and side tables in range.
    const uint8_t v = f.subtype < 3 ? f.subtype : 2;
    if (!pool_start(e, v == 2 ? kBothArmsPool : kArmPool, kLimbDepth)) return;
    f.move_on = 1;
    f.signal_mask = kArmMasks[v];
    f.lit_mask = kArmSides[v];
    for (uint32_t k = 0; k < 2; ++k) {
      if (!(f.lit_mask & (1u << k))) continue;
      for (uint8_t point : kArmPointGroups[k]) {
        const uint32_t jw = point_word(owner, point);
        if (Particle* p = take(e)) glow_look(e, p, jw, kModeCycle | kModeFollowPoint);
      }
    }
    // position and velocity store the last hand points of side A and side B, so that the next step
    // can measure how far each hand moved.
    if (f.lit_mask & 1) e->position = hand(owner, kHandA);
    if (f.lit_mask & 2) e->velocity = hand(owner, kHandB);
    phase(e) = 1;
    sub(e) = 0;
  }
  if (phase(e) == 1) {
    if (!arm_kept(e, owner)) {
      e->flags |= kEnding;
      phase(e) = 2;
    } else {
      const Vec4 root = joint_at(owner, 0);
      for (uint32_t k = 0; k < 2; ++k) {
        if (!(f.lit_mask & (1u << k))) continue;
        Vec4& stored = k == 0 ? e->position : e->velocity;
        const Vec4 now = hand(owner, k == 0 ? kHandA : kHandB);
        const Vec4 d{stored.x - now.x, stored.y - now.y, stored.z - now.z, 0.0f};
        // Stored after d is taken and before the sparks are made. With both arms lit, side B's
        // sparks therefore also get their direction from hand A's new position.
        stored = now;
        const uint32_t n = 1 + uint32_t(0.2f * Vu0SqrtAbs(d.x * d.x + d.y * d.y + d.z * d.z));
        for (uint32_t i = 0; i < n; ++i) {
          Particle* p = take(e);
          if (p == nullptr) continue;
          spark_look(e, p, 7, 48, 128, 63);
          p->pos = point_at(owner, point_word(owner, kArmPointGroups[k][rand_int32() % 5]));
          // The first spark stays near its arm point; the others are slid back along the hand's
          // movement to fill the gap between two steps.
          if (i >= 1) {
            const float t = q(8);
            p->pos.x += t * d.x;
            p->pos.y += t * d.y;
            p->pos.z += t * d.z;
          }
          p->pos.x += jitter(10, 11);
          p->pos.y += jitter(10, 14);
          p->pos.z += jitter(10, 17);
          // Without side A the instance keeps no position of its own: the particle drifts out
          // from the body's middle through where it starts.
          const Vec4 dir = (f.lit_mask & 1) ? drift_direction(e->position, root)
                                            : horizontal_direction(p->pos, root, owner);
          const float s = 0.1f + 0.1f * q(11);
          const float lift = 0.16f + 0.16f * q(14);
          const uint8_t hue = uint8_t(bits(11, 3));
          const uint16_t grow = uint16_t(16 + bits(14, 7));
          drift_spark(p, dir, s, lift, hue, grow);
        }
      }
    }
  }
  walk(e, pstep);
}

// The owner matters in phase 0 alone. Once the 64 particles are out, the burst runs on by itself
// and ends when walk returns 0.
void hand_burst(EffectInstance* e) {
  if (phase(e) == 0) {
    const GameObject* owner = e->owner.get();
    if (leaving(owner)) {
      end(e);
      return;
    }
    if (!pool_start(e, kBurstPool, kBurstDepth)) return;
    params(e).move_on = 1;
    Vec4 axis{0, 0, 0, 0};
    switch (params(e).subtype) {
      case 0:
        e->position = hand(owner, kHandA);
        axis = joint_turn(owner, kArmJointA, Vec4{-1, 0, 0, 0});
        break;
      case 1:
        e->position = hand(owner, kHandB);
        axis = joint_turn(owner, kArmJointB, Vec4{1, 0, 0, 0});
        break;
      default: {
        const Vec4 a = hand(owner, kHandA), b = hand(owner, kHandB);
        e->position = Vec4{0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z), 1.0f};
        const Vec4 xa = joint_turn(owner, kArmJointA, Vec4{-1, 0, 0, 0});
        const Vec4 xb = joint_turn(owner, kArmJointB, Vec4{1, 0, 0, 0});
        const Vec4 sum{xa.x + xb.x, xa.y + xb.y, xa.z + xb.z, 0.0f};
        // Opposed arms cancel: the burst then goes the way the body faces.
        if (sum.x * sum.x + sum.y * sum.y + sum.z * sum.z > 0.0f)
          Vu0NormalizeVector(axis, sum);
        else
          axis = facing(owner);
        axis.w = 0;
        break;
      }
    }
    e->velocity = axis;
    const Mat4 r = onto(axis);
    for (uint32_t i = 0; i < 64; ++i) {
      Particle* p = take(e);
      if (p == nullptr) continue;
      spark_look(e, p, 7, 40, 96, 31);
      // Odd turns draw a tilt from -512 to -1, even ones from -1023 to -512. Each pair shares one
      // of eight sectors 512 wide: i = 5 gives sector 2, a turn of 1024 to 1535. The 64 turns
      // visit each sector eight times.
      const int32_t tilt =
          (i & 1) ? int32_t(rand_int32() & 511) - 512 : -512 - int32_t(rand_int32() & 511);
      const int32_t turn = int32_t((rand_int32() & 511) + ((i / 2) & 7) * 512);
      const float vz = 8 + 2 * q(8);
      cone_burst(p, tilt, turn, Vec4{0, 0, vz, 0}, r, e->position);
      // Must follow cone_burst, which gives the velocity this is taken from. The y part is
      // replaced by a lift on the next line.
      p->acc = Vec4{-0.05f * p->vel.x, -0.05f * p->vel.y, -0.05f * p->vel.z, 0.0f};
      p->acc.y = 0.16f + 0.16f * q(11);
      p->life = 0;
      p->countdown = 0;
      p->hue = uint8_t(bits(14, 3));
      p->joint_word = 16 + bits(17, 7);
    }
    phase(e) = 1;
  }
  if (walk(e, pstep) == 0) end(e);
}

}  // namespace em1dfx
