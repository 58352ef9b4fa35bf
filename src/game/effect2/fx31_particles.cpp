// Family 31's small kinds: the flare with its twin glow and its sparks, the spark that may sit
// on an owner's joint, and the scene particle with its seven motions and two life programs.
#include "game/effect/color_cycle.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/joint_position.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_internal.h"
#include "game/object/game_object.h"

namespace {

using fx2::kState, fx2::kStep, fx2::kWork;
using fx31::Rand;

// Advances three small effects by one frame per call, keeping their progress in the instance's
// state bytes and parameter block. A flare sets itself up, creates a twin glow, waits, emits
// sparks and fades; a spark re-rolls its look at short intervals until its life runs out. A scene
// particle is first placed on its owner's joint, then handed to the motion its parameter selects,
// which calls one of two life programs. Those programs only report the end of a life, and the
// motion does the killing.
constexpr uint16_t kAngleBits = 0xfff;

// ---- Flare (kind 8) ----

constexpr uint32_t kFirstPhase = 8, kEmitPhase = 10, kVariant = 14, kIntensity = 16;
constexpr uint8_t kFlareBank = 2, kSparkBank = 5;
constexpr uint32_t kFlareColour = 0x7fa08878, kGlowColour = 0x7f50443c;
constexpr float kFlareSize = 72.0f, kGlowSize = 144.0f;
constexpr uint32_t kFlareList = 10, kGlowList = 7;
constexpr int16_t kFlareDepthBias = -20;
// Intensity starts at 1, so the fade lasts about forty steps.
constexpr float kFade = 0.025f;
constexpr uint8_t kFlareAlphaScale = 127;
enum FlareState : uint8_t { kFlareSetUp, kFlareFirst, kFlareEmit, kFlareFade };

// ---- Spark (kind 9) ----

constexpr uint32_t kLife = 10, kSizeBase = 24, kSizeMask = 26, kJointCode = 28;
constexpr uint32_t kSparkColour = 0x7fa08878, kDimSparkColour = 0x1fa08878;
constexpr uint32_t kSparkList = 5, kDimSparkList = 7;
constexpr uint16_t kFlareSparkSizeBase = 64, kFlareSparkSizeMask = 127;

// ---- Scene particle (kind 15) ----

constexpr uint32_t kMotion = 0, kFullAlpha = 2, kFlicker = 3, kCounter = 4, kFadeIn = 6, kHold = 8,
                   kFadeOutFrames = 10, kSizeChange = 12, kSpin = 14, kJoint = 16;
// Per motion.
constexpr uint32_t kOrbitHeight = 20, kOrbitRadius = 24, kOrbitAngle = 28, kOrbitStep = 30;
// The offsets from 20 on overlap between motions: the same bytes hold an orbit height, a streak
// length, a buffer byte or a height flag. That works because an instance is read by the one motion
// it selects.
constexpr uint32_t kStreakLength = 20, kStreakGrowth = 24;
constexpr uint32_t kBufferByte = 20;
constexpr uint32_t kCycle = 24;
constexpr uint32_t kFixedHeightFlag = 20, kFixedHeight = 24;
constexpr uint32_t kStreakPoints = 5;
// Kept in the work byte, where 0 means fading in, so a cleared instance starts at the beginning of
// its life.
enum FadePhase : uint8_t { kFadingIn, kHolding, kFadingOut, kStaying };

uint16_t param_u16(const EffectInstance* e, uint32_t at) { return uint16_t(fx2::param_s16(e, at)); }
void set_param_u16(EffectInstance* e, uint32_t at, uint32_t v) {
  fx2::set_param_s16(e, at, int16_t(uint16_t(v)));
}
// One down of a 16-bit counter; true when it reached 0.
bool count_down(EffectInstance* e, uint32_t at) {
  // A count of 1 reports true on this very call, while 0 wraps to 65535 and reports false.
  const uint16_t v = uint16_t(param_u16(e, at) - 1);
  set_param_u16(e, at, v);
  return v == 0;
}

// The argument is a bit mask, so 3 yields 0 to 3 and the sum 4 to 7.
uint16_t four_to_seven() { return uint16_t(4 + Rand::bits(3)); }

void flare_set_up(EffectInstance* e) {
  e->flags = kEffectVisible;
  e->draw_kind = 1;
  e->rotation = uint16_t(Rand::bits(kAngleBits));
  e->depth_bias = kFlareDepthBias;
  fx2::set_param_float(e, kIntensity, 1.0f);
  if (e->parameters[kVariant] == 0) {
    effect_frame_list(e, kFlareList);
    e->colour = kFlareColour;
    e->scale = uint16_t(kFlareSize);
    // The twin copies both phase lengths before either is counted down, so the two run through
    // equally long phases. Without a twin the flare carries on alone.
    if (EffectInstance* twin = fx31::child(e, kFlareBank, fx31::kFlare)) {
      set_param_u16(twin, kFirstPhase, param_u16(e, kFirstPhase));
      set_param_u16(twin, kEmitPhase, param_u16(e, kEmitPhase));
      // Variant 1 sends the twin into the other branch of its own set-up; with 0 it would create a
      // further twin.
      twin->parameters[kVariant] = 1;
    }
  } else {
    effect_frame_list(e, kGlowList);
    e->colour = kGlowColour;
    e->scale = uint16_t(kGlowSize);
  }
  e->state[kState] = kFlareFirst;
}

void flare_spark(EffectInstance* e) {
  EffectInstance* s = fx31::child(e, kSparkBank, fx31::kSpark);
  if (s == nullptr) return;
  s->parameters[kVariant] = 0;
  s->depth_bias = kFlareDepthBias;
  set_param_u16(s, kLife, four_to_seven());
  // Base and mask together give sizes from 64 to 64 + 127 = 191.
  set_param_u16(s, kSizeBase, kFlareSparkSizeBase);
  set_param_u16(s, kSizeMask, kFlareSparkSizeMask);
}

// ---- Spark ----

void spark_look(EffectInstance* e) {
  e->scale = uint16_t(param_u16(e, kSizeBase) + Rand::bits(param_u16(e, kSizeMask)));
  e->rotation = uint16_t(Rand::bits(kAngleBits));
}

// False for a variant that has no look: the spark ends.
bool spark_set_up(EffectInstance* e) {
  const uint8_t variant = e->parameters[kVariant];
  // Variant 0 alternates between two neighbouring frame lists; 1 and 2 share the dim list and
  // serve directly as the draw kind. Higher values are refused before anything is changed.
  if (variant > 2) return false;
  e->flags = kEffectVisible;
  if (variant == 0) {
    e->colour = kSparkColour;
    e->draw_kind = 1;
    e->state[kStep] = uint8_t(Rand::bits(1));
    e->state[kWork] = uint8_t(2 + Rand::bits(1));
    effect_frame_list(e, kSparkList + e->state[kStep]);
  } else {
    e->colour = kDimSparkColour;
    e->draw_kind = variant;
    e->state[kWork] = uint8_t(Rand::bits(1));
    effect_frame_list(e, kDimSparkList);
  }
  spark_look(e);
  e->state[kState] = 1;
  return true;
}

// ---- Life programs ----

// Size and spin change of a living frame; false once the size is spent.
bool grow_and_spin(EffectInstance* e) {
  if (const int16_t change = fx2::param_s16(e, kSizeChange); change != 0) {
    // The sum is taken in 32 bits so that shrinking below zero is caught instead of wrapping: 10 -
    // 16 becomes size 0 and ends the life. With no size change a size of 0 is not tested.
    const int32_t size = int32_t(e->scale) + change;
    e->scale = uint16_t(size < 0 ? 0 : size);
    if (size <= 0) return false;
  }
  if (const int16_t spin = fx2::param_s16(e, kSpin); spin != 0)
    e->rotation = uint16_t((e->rotation + spin) & kAngleBits);
  return true;
}

// Full alpha and the fade-out next, or the last phase when there is none.
void to_fade_out(EffectInstance* e, int32_t full) {
  // The counter is loaded with the whole fade length because the fade-out counts down from it. A
  // length of 0 leaves the particle at full alpha, and then only a spent size ends its life here.
  const int16_t out = fx2::param_s16(e, kFadeOutFrames);
  fx2::set_alpha(e, full);
  fx2::set_param_s16(e, kCounter, out);
  e->state[kWork] = out != 0 ? kFadingOut : kStaying;
}

// ---- Motions ----

GameObject* owner(EffectInstance* e) { return fx2::owner_of(e); }

// Sub-types 0-5 stand on their owner's joint while it stays in play and forget it once it goes.
void follow_owner(EffectInstance* e) {
  GameObject* o = owner(e);
  if (o == nullptr) return;
  // Once the owner is forgotten, the particle lives on at the last joint position it was given.
  if (fx2::leaving(o))
    e->owner = nullptr;
  else
    e->position = fx2::joint_position(o, e->parameters[kJoint]);
}

void joint_fade(EffectInstance* e) {
  if (!fx31_life_fade(e)) fx2::kill(e);
}

void joint_decay(EffectInstance* e) {
  if (!fx31_life_decay(e)) fx2::kill(e);
}

void orbit(EffectInstance* e) {
  if (!fx31_life_fade(e)) return fx2::kill(e);
  const float height = fx2::param_float(e, kOrbitHeight);
  const float radius = fx2::param_float(e, kOrbitRadius);
  const int16_t angle = fx2::param_s16(e, kOrbitAngle);
  // The circle's centre is the previous-position field, so a position set by following the owner
  // is overwritten here. Velocity y and z hold the change per step of height and radius, applied
  // after placing and thus seen on the next step.
  const Vec4& c = e->prev_position;
  e->position =
      Vec4{c.x + radius * calc_sin(angle), c.y + height, c.z + radius * calc_cos(angle), 1.0f};
  fx2::set_param_s16(e, kOrbitAngle, int16_t(angle + fx2::param_s16(e, kOrbitStep)));
  fx2::set_param_float(e, kOrbitHeight, height + e->velocity.y);
  fx2::set_param_float(e, kOrbitRadius, radius + e->velocity.z);
}

void streak(EffectInstance* e) {
  if (e->state[kState] == 0) {
    // Packs the draw kind in the low byte, then the point count less one, the alpha and a
    // parameter byte.
    const uint32_t look = e->draw_kind | (kStreakPoints - 1) << 8 | uint32_t(fx2::alpha(e)) << 16 |
                          uint32_t(e->parameters[1]) << 24;
    if (!trail_create(e, look)) return fx2::kill(e);
    fx2::trail_points(e)[0] = e->position;
    e->state[kState] = 1;
  }
  if (!fx31_life_decay(e)) return fx2::kill(e);
  const float length = fx2::param_float(e, kStreakLength) + fx2::param_float(e, kStreakGrowth);
  fx2::set_param_float(e, kStreakLength, length);
  Vec4* points = fx2::trail_points(e);
  // Points 1 to 4 are spread evenly along the velocity from the current position: a length of 8
  // puts them at 2, 4, 6 and 8 times the velocity.
  for (uint32_t i = 1; i < kStreakPoints; ++i) {
    const float t = length * float(i) / float(kStreakPoints - 1);
    points[i] = Vec4{e->position.x + e->velocity.x * t, e->position.y + e->velocity.y * t,
                     e->position.z + e->velocity.z * t, 1.0f};
  }
  trail_push(e, 0);
}

void buffer_motion(EffectInstance* e) {
  if (e->state[kState] == 0) {
    if (!effect_draw_buffer_create(e, e->draw_kind)) return fx2::kill(e);
    auto* b = emu::to_ptr<RingBuffer>(e->buffer);
    b->segment_exponent = e->parameters[kBufferByte];
    // Velocity x and y serve as the starting inner radius and width, not as movement.
    b->inner_radius = e->velocity.x;
    b->width = e->velocity.y;
    e->state[kState] = 1;
  } else {
    auto* b = emu::to_ptr<RingBuffer>(e->buffer);
    // Acceleration x and y are the growth per step, and z and w change that growth afterwards.
    // With x = 2 and z = 1 the radius grows by 2, then 3, then 4.
    b->inner_radius += e->acceleration.x;
    b->width += e->acceleration.y;
    e->acceleration.x += e->acceleration.z;
    e->acceleration.y += e->acceleration.w;
  }
  if (!fx31_life_decay(e)) fx2::kill(e);
}

void colour_cycle(EffectInstance* e) {
  if (!fx31_life_fade(e)) return fx2::kill(e);
  // The cycle's record lies inside the parameter block and is advanced in place, so its progress
  // persists between steps.
  auto* cycle = reinterpret_cast<ColorCycle*>(e->parameters + kCycle);
  if ((cycle->flags & kColorCycleRunning) && color_cycle_table_ok(*cycle))
    fx2::set_rgb(e, ascr_color_cycle_step(cycle));
}

void joint_offset(EffectInstance* e) {
  if (!fx31_life_fade(e)) return fx2::kill(e);
  GameObject* o = owner(e);
  if (o == nullptr) return;
  if (fx2::leaving(o)) {
    e->owner = nullptr;
    return;
  }
  Vec4 offset = fx2::joint_point(o, e->parameters[kJoint], e->velocity);
  // The fixed height is stored as an unsigned integer, not as float bits. It replaces only the
  // joint point's y, and the acceleration offset is still added: 100 with an offset of 5 gives
  // 105.
  if (e->parameters[kFixedHeightFlag]) offset.y = float(fx2::param_u32(e, kFixedHeight));
  const Vec4& a = e->acceleration;
  e->position = Vec4{a.x + offset.x, a.y + offset.y, a.z + offset.z, 1.0f};
}

// The motion parameter indexes this table directly, so the order must match the stored values.
constexpr EffectRoutine kMotions[] = {joint_fade,    joint_decay,  orbit,       streak,
                                      buffer_motion, colour_cycle, joint_offset};
constexpr uint8_t kOwnMotionFollows = 6;  // the joint-offset motion places itself

}  // namespace

void fx31_flare_step(EffectInstance* e) {
  // Set-up runs on into the switch, so the same call already counts one step of the first phase.
  if (e->state[kState] == kFlareSetUp) flare_set_up(e);
  switch (e->state[kState]) {
    case kFlareFirst:
      if (count_down(e, kFirstPhase)) {
        e->state[kState] = kFlareEmit;
        e->state[kStep] = uint8_t(four_to_seven());
      }
      return;
    case kFlareEmit:
      // Only the main flare emits. The step byte is reloaded with 4 to 7 each time, so the
      // decrement never starts from 0.
      if (e->parameters[kVariant] == 0 && --e->state[kStep] == 0) {
        flare_spark(e);
        e->state[kStep] = uint8_t(four_to_seven());
      }
      if (count_down(e, kEmitPhase)) e->state[kState] = kFlareFade;
      return;
    case kFlareFade: {
      const float intensity = fx2::param_float(e, kIntensity);
      // Testing before subtracting keeps the remaining intensity above zero. The first fade step
      // leaves 0.975, which gives alpha 123 and size 70 for the flare or 140 for the glow.
      if (intensity <= kFade) return fx2::kill(e);
      const float left = intensity - kFade;
      fx2::set_param_float(e, kIntensity, left);
      fx2::set_alpha(e, int32_t(left * kFlareAlphaScale));
      e->scale = uint16_t(left * (e->parameters[kVariant] == 0 ? kFlareSize : kGlowSize));
      return;
    }
    default:
      return;
  }
}

void fx31_spark_step(EffectInstance* e) {
  if (GameObject* o = fx2::owner_of(e)) {
    // The owner is handled before set-up, so a spark whose owner is leaving ends without one, and
    // a new spark is already on its joint.
    if (fx2::leaving(o)) return fx2::kill(e);
    joint_world_position(o, uint16_t(fx2::param_u32(e, kJointCode)), &e->position);
  }
  if (e->state[kState] == 0 && !spark_set_up(e)) return fx2::kill(e);
  // The 16-bit life ends on its step from 1 to 0: a life of 0 runs through the wrap.
  if (count_down(e, kLife)) return fx2::kill(e);
  if (e->state[kWork] > 0) {
    --e->state[kWork];
    return;
  }
  spark_look(e);
  // The change happens on the step that finds 0, so a wait of 2 shows this look for three steps.
  e->state[kWork] = uint8_t(2 + Rand::bits(1));
  if (e->parameters[kVariant] == 0) {
    e->state[kStep] ^= 1;
    effect_frame_list(e, kSparkList + e->state[kStep]);
  }
}

void fx31_particle_step(EffectInstance* e) {
  const uint8_t motion = e->parameters[kMotion];
  // An unknown motion is ignored rather than killed, and the instance stays unchanged.
  if (motion >= std::size(kMotions)) return;
  if (motion < kOwnMotionFollows) follow_owner(e);
  kMotions[motion](e);
}

// Returns 0 when the life is over, and otherwise 1. The counter rises during the fade-in, then is
// reloaded for each later phase and falls.
int32_t fx31_life_fade(EffectInstance* e) {
  const int32_t full = e->parameters[kFullAlpha];
  int16_t counter = fx2::param_s16(e, kCounter);
  switch (e->state[kWork]) {
    case kFadingIn: {
      const int16_t in = fx2::param_s16(e, kFadeIn);
      fx2::set_param_s16(e, kCounter, ++counter);
      // With full alpha 128 and 4 frames the steps give 32, 64, 96 and then full. A length of 0
      // fails this test at once, so the division by it is never reached.
      if (counter < in) {
        fx2::set_alpha(e, full * counter / in);
        break;
      }
      const int16_t hold = fx2::param_s16(e, kHold);
      if (hold == 0) {
        to_fade_out(e, full);
        break;
      }
      fx2::set_alpha(e, full);
      fx2::set_param_s16(e, kCounter, hold);
      e->state[kWork] = kHolding;
      break;
    }
    case kHolding:
      fx2::set_param_s16(e, kCounter, --counter);
      if (counter <= 0) {
        to_fade_out(e, full);
      } else if (const uint8_t mask = e->parameters[kFlicker]; mask != 0) {
        // The random loss is taken from full alpha each time, so flicker does not add up.
        fx2::set_alpha(e, full - int32_t(Rand::bits(mask)));
      }
      break;
    case kFadingOut: {
      const int16_t out = fx2::param_s16(e, kFadeOutFrames);
      fx2::set_param_s16(e, kCounter, --counter);
      const int32_t a = out != 0 ? full * counter / out : 0;
      // Alpha can truncate to 0 before the counter does: full alpha 2 over 8 frames ends at
      // counter 3, as 6 / 8 is 0.
      if (counter <= 0 || a == 0) return 0;
      fx2::set_alpha(e, a);
      break;
    }
    default:
      break;
  }
  return grow_and_spin(e) ? 1 : 0;
}

int32_t fx31_life_decay(EffectInstance* e) {
  // Here the work byte is just a started flag. The first call changes neither alpha, size nor
  // spin, so the particle begins with its given look.
  if (e->state[kWork] == 0) {
    e->state[kWork] = 1;
    return 1;
  }
  // The flicker byte serves as the alpha loss per step: 100 with a loss of 30 goes to 70, 40 and
  // 10, then ends.
  const uint8_t loss = e->parameters[kFlicker];
  if (fx2::alpha(e) <= loss) return 0;
  fx2::set_alpha(e, fx2::alpha(e) - loss);
  return grow_and_spin(e) ? 1 : 0;
}
