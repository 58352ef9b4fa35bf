// The spark chain: it walks each segment of a point list in a joint's space step by step,
// leaving at every step a pair of sparks that stay on the joint (one still, one circling), and
// hands the next segment to a new chain. The still sparks throw off rising twinkles.
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_child.h"
#include "game/effect2/fx31_internal.h"

namespace {

using fx2::kState, fx2::kStep, fx2::kWork;
using fx31::Rand;

// The chain's parameters.
constexpr uint32_t kFirstPoint = 0, kSegments = 1, kJointNumber = 2, kPairsLess1 = 3,
                   kPointList = 4, kStepLength = 8, kSpread = 12, kLife = 16, kFull = 18,
                   kProgress = 20, kProgressStep = 24, kStepsLeft = 28;
// The spark's, where they differ.
constexpr uint32_t kSparkIndex = 3, kAlphaStep = 19, kSpin = 30;
constexpr uint8_t kBank = 3;
constexpr uint16_t kSparkFlags = 0x07, kTwinkleFlags = 0x1f;

// Set-up runs on into the walk within one frame, but the hand-over waits for the next frame's
// step.
enum ChainState : uint8_t { kSetUp, kWalking, kHandOver };
enum SparkState : uint8_t { kSparkSetUp, kShining, kFading };
enum SparkIndex : uint8_t { kStill = 0, kCircling = 1 };

GameObject* actor(const EffectInstance* e) { return fx2::second_owner_of(e); }

// Point i of the chain's list (w 1); false when the list is not in console memory.
bool point(const EffectInstance* e, uint32_t i, Vec4& out) {
  const uint32_t at = fx2::param_u32(e, kPointList) + i * sizeof(Vec4);
  if (!emu::mem_range_ok(at, sizeof(Vec4))) return false;
  std::memcpy(&out, emu::to_ptr<uint8_t>(at), sizeof(Vec4));
  out.w = 1.0f;
  return true;
}

// False when the segment's points cannot be read: the chain ends.
bool chain_set_up(EffectInstance* e) {
  const uint32_t k = e->parameters[kFirstPoint];
  Vec4 a, b;
  if (!point(e, k, a) || !point(e, k + 1, b)) {
    DbgReportOnce("fx31", __LINE__);  // a chain whose point list is not in console memory
    return false;
  }
  e->flags = 0;
  // For a chain these two fields hold the segment's ends in the joint's space, and walk blends
  // between them.
  e->velocity = a;
  e->acceleration = b;
  const float d = calc_point_distance(a, b);
  const float step = fx2::param_float(e, kStepLength);
  // A step of 0 walks the segment in one step, as a segment shorter than the step.
  if (step >= d || step <= 0.0f) {
    fx2::set_param_s16(e, kStepsLeft, 1);
    fx2::set_param_float(e, kProgressStep, 1.0f);
  } else {
    // The quotient is cut to a whole number and the walk starts on the first point, so the last
    // point gets no sparks here: a length of 100 with a step of 30 gives 3 steps of 0.3, at 0, 0.3
    // and 0.6.
    fx2::set_param_s16(e, kStepsLeft, int16_t(d / step));
    fx2::set_param_float(e, kProgressStep, step / d);
  }
  fx2::set_param_float(e, kProgress, 0.0f);
  e->state[kState] = kWalking;
  return true;
}

// Fills one spark from the chain's own look. When no child can be made the spark is skipped, and
// walk still counts the step.
void spark(EffectInstance* e, const Vec4& at, uint8_t index) {
  EffectInstance* s = fx31::child(e, kBank, fx31::kChainSpark);
  if (s == nullptr) return;
  s->colour = e->colour;
  s->scale = uint16_t(e->scale + Rand::bits(127));
  s->rotation = uint16_t(Rand::bits(1));
  s->depth_bias = e->depth_bias;
  // The spark takes its joint from this owner and ends when the owner leaves play.
  s->owner2 = e->owner2;
  s->parameters[kJointNumber] = e->parameters[kJointNumber];
  // The spark gets what is left of the chain's life, not the full count. With 60 at the start, a
  // spark made one frame later gets 59, so early and late sparks run out at about the same time.
  fx2::set_param_s16(s, kLife, fx2::param_s16(e, kLife));
  s->parameters[kFull] = e->parameters[kFull];
  s->velocity = at;
  s->parameters[kSparkIndex] = index;
  // The angles, spin and offset below are read for circling sparks only.
  if (index != kCircling) return;
  s->angle_x = int16_t((-kAngleHalf - int32_t(Rand::bits(0x7ff))) & kAngleMask);
  s->angle_y = int16_t(Rand::bits(kAngleMask));
  const int16_t speed = int16_t(32 + Rand::bits(15));
  fx2::set_param_s16(s, kSpin, Rand::bits(1) ? -speed : speed);
  const float spread = fx2::param_float(e, kSpread);
  const float x = (Rand::r() - 0.5f) * spread, y = (Rand::r() - 0.5f) * spread,
              z = (Rand::r() - 0.5f) * spread;
  // The circling spark's offset from its point on the segment, at most half the spread along each
  // axis; place_spark turns it every frame.
  s->acceleration = Vec4{x, y, z, 0.0f};
}

void count_life(EffectInstance* e) {
  fx2::set_param_s16(e, kLife, int16_t(fx2::param_s16(e, kLife) - 1));
}

// Leaves up to the set number of pairs in one frame, stopping early when the segment's steps run
// out. Progress and steps left stay in the parameters, so the next frame goes on from there.
void walk(EffectInstance* e) {
  const int32_t pairs = e->parameters[kPairsLess1] + 1;
  for (int32_t n = 0; n < pairs; ++n) {
    const float t = fx2::param_float(e, kProgress);
    const Vec4& a = e->velocity;
    const Vec4& b = e->acceleration;
    const Vec4 p{a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t, a.z * (1 - t) + b.z * t, 1.0f};
    spark(e, p, kStill);
    spark(e, p, kCircling);
    const int16_t left = int16_t(fx2::param_s16(e, kStepsLeft) - 1);
    fx2::set_param_s16(e, kStepsLeft, left);
    fx2::set_param_float(e, kProgress, t + fx2::param_float(e, kProgressStep));
    if (left == 0) {
      // This extra count stands for the frame spent in the hand-over, which leaves no sparks, so
      // the next chain's sparks still fade along with the earlier ones.
      count_life(e);
      e->state[kState] = kHandOver;
      break;
    }
  }
  count_life(e);
}

// Ends this chain, after starting another for the next segment if one remains. If that child
// cannot be made, the remaining segments are dropped.
void hand_over(EffectInstance* e) {
  const uint8_t left = uint8_t(e->parameters[kSegments] - 1);
  e->parameters[kSegments] = left;
  if (left != 0) {
    if (EffectInstance* next = fx31::child(e, kBank, fx31::kChain)) {
      next->colour = e->colour;
      next->scale = e->scale;
      next->depth_bias = e->depth_bias;
      next->owner2 = e->owner2;
      // Copies slots 1 to 18, from the segments left to the full alpha. Progress and the step
      // counts lie beyond them and are worked out by the new chain's own set-up.
      std::memcpy(next->parameters + kSegments, e->parameters + kSegments, kFull + 1 - kSegments);
      // Each segment has its own two points, so it moves on by 2: points 0 and 1, then 2 and 3.
      // Neighbouring segments need not join.
      next->parameters[kFirstPoint] = uint8_t(e->parameters[kFirstPoint] + 2);
    }
  }
  fx2::kill(e);
}

void twinkle(EffectInstance* s) {
  fx31::ParticleLook l;
  l.flags = kTwinkleFlags;
  l.list = 5;
  l.record = 6 + Rand::bits(3);
  l.colour = s->colour;
  l.size = uint16_t(s->scale - Rand::bits(31));
  l.rotation = uint16_t(Rand::bits(1));
  l.depth_bias = s->depth_bias;
  l.draw_kind = 0;
  // The twinkle is only as bright as its spark is at this moment.
  l.full_alpha = fx2::alpha(s);
  l.fade_in = 4;
  l.hold = 0x7fff;
  l.fade_out = 0x7fff;
  l.size_change = int16_t(s->scale / 16 + 1 + Rand::bits(1));
  EffectInstance* t = fx31::scene_particle(s, kBank, l);
  if (t == nullptr) return;
  const float y = 0.4f + 0.2f * (Rand::r() - 0.5f), z = 0.4f + 0.2f * (Rand::r() - 0.5f);
  Vec4 v;
  ascr_vec_rot_y(v, Vec4{0, y, z, 0}, int16_t(Rand::bits(kAngleMask)));
  t->velocity = v;
  // A hundredth of the velocity, pointing against it, so the drift slows evenly along its own
  // line.
  t->acceleration = fx2::scaled(v, -0.01f);
}

// The spark's velocity field holds its fixed point in the joint's space. Working the position out
// anew every frame keeps the spark on the moving joint.
void place_spark(EffectInstance* s, const GameObject* o) {
  s->position = fx2::joint_point(o, s->parameters[kJointNumber], s->velocity);
  if (s->parameters[kSparkIndex] != kCircling) return;
  s->angle_y = int16_t((s->angle_y + fx2::param_s16(s, kSpin)) & kAngleMask);
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{s->angle_x, s->angle_y, s->angle_z});
  // The offset is turned by the spark's own angles only; the joint moves the centre of the circle
  // but does not tilt it.
  s->position = fx31::along(s->position, fx2::turned(m, s->acceleration), 1.0f);
}

// Fades the spark in, then lets a still one throw twinkles. The life runs down during the fade-in
// as well.
void shine(EffectInstance* s) {
  const int32_t full = s->parameters[kFull];
  uint8_t& fading_in = s->state[kStep];
  uint8_t& wait = s->state[kWork];
  if (fading_in) {
    const int32_t a = fx2::alpha(s) + s->parameters[kAlphaStep];
    if (a >= full) {
      fx2::set_alpha(s, full);
      fading_in = 0;
      // With no wait left, a still spark throws its first twinkle on the next frame it shines.
      wait = 0;
    } else {
      fx2::set_alpha(s, a);
    }
  } else if (s->parameters[kSparkIndex] == kStill) {
    if (wait > 0) --wait;
    if (wait == 0) {
      twinkle(s);
      wait = uint8_t(6 + Rand::bits(3));
    }
  }
  const int16_t life = int16_t(fx2::param_s16(s, kLife) - 1);
  fx2::set_param_s16(s, kLife, life);
  if (life <= 0) {
    // The life slot is used again as a short random delay before the fade, so sparks that run out
    // together do not all dim in the same frame.
    fx2::set_param_s16(s, kLife, int16_t(Rand::bits(7)));
    // A sixteenth of full alpha a frame, half the rate of the fade-in: a full alpha of 100 gives 6
    // here against 12 there.
    s->parameters[kAlphaStep] = uint8_t(full >> 4);
    s->state[kState] = kFading;
  }
}

void fade(EffectInstance* s) {
  const int16_t life = fx2::param_s16(s, kLife);
  if (life > 0) {
    fx2::set_param_s16(s, kLife, int16_t(life - 1));
    return;
  }
  const uint8_t step = s->parameters[kAlphaStep];
  // Tested before the subtraction, so the alpha cannot drop below 0. From 100 in steps of 6 it
  // reaches 4 after 16 frames, and the next frame frees the spark.
  if (fx2::alpha(s) <= step) return fx2::kill(s);
  fx2::set_alpha(s, fx2::alpha(s) - step);
}

}  // namespace

void fx31_chain_step(EffectInstance* e) {
  // The chain needs its actor: without one, or once it leaves play, the chain ends.
  if (fx2::leaving(actor(e))) return fx2::kill(e);
  // A chain that has just been set up goes straight on to walk, so its first sparks appear in the
  // same frame.
  if (e->state[kState] == kSetUp && !chain_set_up(e)) return fx2::kill(e);
  if (e->state[kState] == kWalking)
    walk(e);
  else if (e->state[kState] == kHandOver)
    hand_over(e);
}

void fx31_chain_spark_step(EffectInstance* s) {
  const GameObject* o = actor(s);
  if (fx2::leaving(o)) return fx2::kill(s);
  // Placed before the state is looked at, so the spark is already on its joint in the frame that
  // sets it up.
  place_spark(s, o);
  switch (s->state[kState]) {
    case kSparkSetUp:
      s->flags = kSparkFlags;
      effect_frame_list(s, 3, 10 + Rand::bits(7));
      s->parameters[kAlphaStep] = uint8_t(s->parameters[kFull] >> 3);
      fx2::set_alpha(s, 0);
      s->state[kStep] = 1;
      s->state[kState] = kShining;
      break;
    case kShining:
      shine(s);
      break;
    case kFading:
      fade(s);
      break;
    default:
      break;
  }
}
