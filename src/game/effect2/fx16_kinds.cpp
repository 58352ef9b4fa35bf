// Family 16's struck burst and part burst with their children: rings, trailing sparks, fading
// sprites, and the ring, spark and sprite kinds themselves.
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx16_internal.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace fx16 {

using fx2::Rand;

namespace {

// Takes struck_base's untilted branch and has no entry in the swing table.
constexpr uint8_t kFacingLevel = 0x40;
// The swing angle of struck levels 0-5.
constexpr int32_t kLevelSwing[6] = {3408, 688, 3408, 688, 3408, 1984};
constexpr uint32_t kRingColour = 0x70c06960;
constexpr uint32_t kSparkPoints = 9;

// A w of 0 makes this a direction, so the matrix can only turn it, not shift it.
Vec4 turned(const Base& b, const Vec4& v) {
  Vec4 out;
  Vu0ApplyMatrix(out, b.matrix, Vec4{v.x, v.y, v.z, 0.0f});
  return out;
}
Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0.0f}; }
// Draws x, y and z in a fixed order and keeps w, so a position stays a point.
Vec4 jittered(const Vec4& p, float amount) {
  const float x = Rand::centred() * amount, y = Rand::centred() * amount,
              z = Rand::centred() * amount;
  return Vec4{p.x + x, p.y + y, p.z + z, p.w};
}

// Takes a whole id, because rings and the part burst's flashes use fixed ids while the other
// children derive theirs from the creator. The creator's position must be up to date before the
// call.
EffectInstance* child(EffectInstance* creator, uint32_t id) {
  EffectInstance* c = effect_create(id, creator->category);
  if (c) c->position = creator->position;
  return c;
}

void setup_ring(EffectInstance* c, const Base& b, uint32_t i) {
  effect_frame_list(c, 7);
  c->colour = kRingColour;
  c->depth_bias = -40;
  c->parameters[fx2::kAlphaStep] = 7;
  float radius, growth;
  // The first ring lies exactly on the base angles. The second is half the size and tilts up to
  // about a sixteenth of a turn on each of two axes.
  if (i == 0) {
    radius = 16.0f + 4.0f * Rand::r();
    growth = 8.0f + 0.8f * Rand::r();
    c->angle_x = b.angles.x;
    c->angle_y = b.angles.y;
  } else {
    radius = 8.0f + 2.0f * Rand::r();
    growth = 4.0f + 0.4f * Rand::r();
    c->angle_x = int16_t((b.angles.x + Rand::range(0, 511) - 255) & kAngleMask);
    c->angle_y = int16_t((b.angles.y + Rand::range(0, 511) - 255) & kAngleMask);
  }
  c->angle_z = int16_t(Rand::range(0, 4095));
  // The acceleration field carries the ring's sizes here, not a motion: a radius of 16 and a
  // growth of 8 give {16, 32, 8, 4}.
  c->acceleration = Vec4{radius, 2.0f * radius, growth, growth / 2.0f};
}

// Sparks B (the struck burst's) and D (the part burst's).
struct SparkSetup {
  // size and countdown are minimums that their _rand partners add to. side and back shape the
  // velocity in the burst's own frame, before the base matrix turns it.
  uint16_t size;
  int32_t size_rand;
  int16_t countdown;
  int32_t countdown_rand;
  float spread, jitter, side, back, back_rand;
};
constexpr SparkSetup kSparkB{0x400, 127, 6, 3, 30.0f, 5.0f, 30.0f, -20.0f, 8.0f};
constexpr SparkSetup kSparkD{0x200, 63, 8, 1, 16.0f, 2.0f, 20.0f, -6.0f, 4.0f};

void setup_spark(EffectInstance* c, const Base& b, const SparkSetup& s) {
  effect_frame_list(c, 10);
  c->colour = kWhite;
  c->scale = uint16_t(s.size + Rand::range(0, s.size_rand));
  fx2::set_param_s16(c, fx2::kCountdown, int16_t(s.countdown + Rand::range(0, s.countdown_rand)));
  // Must follow the colour, from which the alpha is read; spark() flickers above this value and
  // later fades it.
  c->parameters[fx2::kBaseAlpha] = fx2::alpha(c);
  c->parameters[fx2::kAlphaStep] = uint8_t(0x20 + Rand::range(0, 3));
  fx2::set_param_float(c, fx2::kSpread, s.spread);
  c->position = jittered(c->position, s.jitter);
  const float x = Rand::centred() * s.side, y = Rand::centred() * s.side;
  const float z = s.back - Rand::centred() * s.back_rand;
  c->velocity = turned(b, Vec4{x, y, z, 0});
  // The pull would stop the spark after 20 updates. Its countdown and three fading steps end well
  // before that, so it slows but does not turn back.
  c->acceleration = scaled(c->velocity, -0.05f);
}

// Sprites C(i): two flat flashes, then six that fly off.
void setup_sprite_c(EffectInstance* c, const Base& b, uint32_t i) {
  c->colour = kWhite;
  c->draw_kind = 1;
  c->rotation = uint16_t(Rand::range(0, 4095));
  c->depth_bias = -50;
  c->parameters[fx2::kAlphaStep] = uint8_t(-8);
  // The first two get no move flag, so they need no velocity and return early.
  if (i < 2) {
    c->flags = kEffectVisible;
    effect_frame_list(c, 7);
    c->scale = uint16_t(0xa0 + Rand::range(0, 31));
    fx2::set_param_s16(c, fx2::kSizeStep, int16_t(0x18 + Rand::range(0, 7)));
    return;
  }
  c->flags = kEffectVisible | kEffectMove | kEffectFirstMove;
  effect_frame_list(c, 6);
  c->scale = uint16_t(0x30 + Rand::range(0, 15));
  fx2::set_param_s16(c, fx2::kSizeStep, int16_t(0x10 + Rand::range(0, 7)));
  const float x = Rand::centred() * 16.0f, y = Rand::centred() * 16.0f;
  // Negative like the sparks' back value, so these sprites leave on the same side of the burst as
  // the sparks.
  const float z = -8.0f - 8.0f * Rand::r();
  c->velocity = turned(b, Vec4{x, y, z, 0});
  c->acceleration = scaled(c->velocity, -0.05f);
}

void setup_flash_h(EffectInstance* c, uint32_t i) {
  c->flags = kEffectVisible;
  effect_frame_list(c, 9);
  c->draw_kind = 1;
  c->colour = kWhite;
  c->parameters[fx2::kAlphaStep] = uint8_t(-8);
  c->depth_bias = -50;
  c->scale = uint16_t((i == 0 ? 0x50 : 0x60) + Rand::range(0, 15));
  // The two flashes draw their rotation from opposite halves of the turn, 0 to 2047 and 2048 to
  // 4095, so they do not line up.
  c->rotation = uint16_t((i == 0 ? 0 : 0x800) + Rand::range(0, 2047));
  fx2::set_param_s16(c, fx2::kSizeStep, int16_t((i == 0 ? 16 : 24) + Rand::range(0, 7)));
}

// Level 0x40 faces away from the attacker; levels 0-5 tilt by the level's swing. Any other level
// (no spawner makes one) takes the untilted form.
Base struck_base(int16_t yaw, uint8_t level) {
  // The range test also guards the six-entry table below. The mask wraps the sum: a yaw of 3000
  // plus half a turn is 5048, which becomes 952.
  if (level == kFacingLevel || level >= 6)
    return base_from(0, int16_t((yaw + kAngleHalf) & kAngleMask));
  // 3408 is 4096 - 688, so even levels mirror odd levels 1 and 3 across the vertical, about 60
  // degrees off it. Level 5, at 1984, points almost straight along negative y.
  const int32_t a = kLevelSwing[level];
  const Vec4 direction = fx2::turn_y(Vec4{calc_sin(a), calc_cos(a), 0, 0}, yaw);
  // The x angle sits in the low half of the word and the y angle in the high half.
  const uint32_t packed = calc_vec_to_angles(direction);
  return base_from(int16_t(packed & kAngleMask), int16_t((packed >> 16) & kAngleMask));
}

}  // namespace

// Keeps both forms of one rotation: rings take the angles, sparks and sprites the matrix.
Base base_from(int16_t x, int16_t y) {
  Base b;
  b.angles = AngleVec{x, y, 0};
  calc_rot_matrix_zxy(b.matrix, b.angles);
  return b;
}

// Does all its work in one update: place itself, create the children, play the sound, end. The
// owner test comes first because the position is read from the owner's joint, and the position
// precedes the children because they copy it.
void struck_burst(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  e->position = fx2::joint_position(o, fx2::centre_joint(o));
  const Base b = struck_base(e->angle_y, e->parameters[fx2::kLevel]);
  for (uint32_t i = 0; i < 2; ++i)
    if (EffectInstance* c = child(e, kRingId)) setup_ring(c, b, i);
  for (uint32_t i = 0; i < 9; ++i)
    if (EffectInstance* c = child(e, fx2::child_id(e, kSpark))) setup_spark(c, b, kSparkB);
  for (uint32_t i = 0; i < 8; ++i)
    if (EffectInstance* c = child(e, fx2::child_id(e, kSprite))) setup_sprite_c(c, b, i);
  fx2::sound(e, fx2::param_u32(e, fx2::kSound));
  fx2::kill(e);
}

void part_burst(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  // velocity holds the offset from the joint that fx16_spawn_on_part13 stored; the burst itself
  // does not move. The owner here is the part, not the character.
  e->position = fx2::joint_point(o, e->parameters[fx2::kJoint], e->velocity);
  const Base b = base_from(0, e->angle_y);
  for (uint32_t i = 0; i < 20; ++i)
    if (EffectInstance* c = child(e, fx2::child_id(e, kSpark))) setup_spark(c, b, kSparkD);
  for (uint32_t i = 0; i < 2; ++i)
    if (EffectInstance* c = child(e, kPartFlashId)) setup_flash_h(c, i);
  fx2::sound(e, fx2::param_u32(e, fx2::kSound));
  fx2::kill(e);
}

void ring(EffectInstance* e) { fx2::expanding_ring(e); }

// Shared by the struck burst, the part burst and the bolts, which differ only in the fields they
// set. The first update builds the trail and records the starting point without moving.
void spark(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    const uint32_t trail = 18u | (kSparkPoints - 1) << 8 | uint32_t(fx2::alpha(e)) << 16 | 1u << 24;
    if (!trail_create(e, trail)) return fx2::kill(e);
    e->flags |= kEffectVisible;
    e->state[fx2::kState] = 1;
  } else {
    // A reference, so the fade below is stored for the next update.
    uint8_t& base = e->parameters[fx2::kBaseAlpha];
    if (e->state[fx2::kStep] == 0) {
      const int16_t left = int16_t(fx2::param_s16(e, fx2::kCountdown) - 1);
      fx2::set_param_s16(e, fx2::kCountdown, left);
      if (left == 0) e->state[fx2::kStep] = 1;
      // The random part goes on the drawn alpha, not on base, so the flicker cannot build up.
      fx2::set_alpha(e, base + Rand::range(0, 15));
    } else {
      const uint8_t step = e->parameters[fx2::kAlphaStep];
      // Tested before subtracting, since the unsigned byte would otherwise wrap to a bright value.
      if (step >= base) return fx2::kill(e);
      base = uint8_t(base - step);
      fx2::set_alpha(e, base);
    }
    e->position = Vec4{e->position.x + e->velocity.x, e->position.y + e->velocity.y,
                       e->position.z + e->velocity.z, e->position.w};
    e->velocity = Vec4{e->velocity.x + e->acceleration.x, e->velocity.y + e->acceleration.y,
                       e->velocity.z + e->acceleration.z, e->velocity.w};
    // The jitter stays in the position, so the path itself wanders.
    e->position = jittered(e->position, fx2::param_float(e, fx2::kSpread));
  }
  // Alpha and position are final by now, so the new trail point matches this update.
  emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = fx2::alpha(e);
  trail_push(e, kTrailShift);
}

// Struck bursts and bolts both create this kind, so a change here shows in both.
void sprite(EffectInstance* e) { fx2::owner_fade_sprite(e); }

}  // namespace fx16
