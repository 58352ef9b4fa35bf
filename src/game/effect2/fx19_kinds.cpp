// Family 19's kinds: the glints and flashes, the slash streak with its two set-ups, the rings,
// the finisher's burst and its rays.
#include "diag/dbg_output.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx19_internal.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace fx19 {

using fx2::Rand;

namespace {

// Angles count 4096 to a turn and lean the curved streak away from the y axis. Entries 1 and 2,
// 3328 and 768, mirror each other (4096 - 768 = 3328), so the finisher's two slashes cross.
constexpr uint32_t kAngles = 10;
constexpr int16_t kDirectionAngle[kAngles] = {3328, 3328, 768,  1536, 682,
                                              1365, 3328, 3840, 768,  341};
// slash takes one step a frame and then stays on the last. The rows agree in their first five
// steps, so the row drawn shows from the sixth at the earliest.
constexpr uint32_t kColourSteps = 16;
// RGB by row and step, red in the low byte.
constexpr uint32_t kColourRows[4][kColourSteps] = {
    {0xffffff, 0xeff3fb, 0xdfe7f7, 0xcfdbf3, 0xbfcfef, 0xa8c2e2, 0x92b5d5, 0x7ca8c9, 0x6698bb,
     0x5181aa, 0x3c6999, 0x2b5180, 0x1a3969, 0x102550, 0x131838, 0x0f0b1d},
    {0xffffff, 0xeff3fb, 0xdfe7f7, 0xcfdbf3, 0xbfcfef, 0xa8c2e2, 0x92b5d5, 0x7ca8c9, 0x669ab8,
     0x518998, 0x3c7979, 0x33645c, 0x2b4f3f, 0x243a27, 0x1f2618, 0x14120a},
    {0xffffff, 0xeff3fb, 0xdfe7f7, 0xcfdbf3, 0xbfcfef, 0xaac1d8, 0x95b3c2, 0x81a5ab, 0x6f9791,
     0x66886c, 0x5e7a48, 0x566235, 0x4f4a22, 0x433415, 0x2f1f11, 0x190d0a},
    {0xffffff, 0xeff3fb, 0xdfe7f7, 0xcfdbf3, 0xbfcfef, 0xa3c1dc, 0x88b3ca, 0x6ca5b8, 0x5394a5,
     0x417b8e, 0x2f6378, 0x255163, 0x1c3f4e, 0x142d3b, 0x0e1d29, 0x080d16},
};
constexpr uint8_t kBaseAlpha = 0x70;
constexpr uint32_t kImpactHeavy = 0x1000300, kImpactLight = 0x1000200;
constexpr uint32_t kImpactSound = 0x15000104, kStraightSound = 0x13000104, kBurstSound = 0x16000104,
                   kGlintSound = 0x18000104;
constexpr uint32_t kCurvedPoints = 13, kStraightPoints = 5, kRayPoints = 5;

int16_t field(const EffectInstance* e, uint32_t at) { return fx2::param_s16(e, at); }
void set_field(EffectInstance* e, uint32_t at, int32_t v) { fx2::set_param_s16(e, at, int16_t(v)); }
Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
Vec4 times(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, v.w * s}; }
int16_t angle(int32_t a) { return int16_t(a & kAngleMask); }
int16_t player_yaw() { return fx2::yaw_of(obj_player()); }

// Low byte the family, then the last point's index, the current alpha and 1: 13 points at alpha
// 0x70 give 0x01700c13. Writes through points() rely on that point count.
bool make_trail(EffectInstance* e, uint32_t points) {
  return trail_create(e, 19u | (points - 1) << 8 | uint32_t(fx2::alpha(e)) << 16 | 1u << 24) != 0;
}
Vec4* points(EffectInstance* e) { return emu::to_ptr<TrailBuffer>(e->buffer)->points.get(); }

// The position is copied once, so a creator must place itself before making children. No owner is
// passed on here. Callers take null as one child fewer.
EffectInstance* child(EffectInstance* creator, uint8_t kind) {
  EffectInstance* c = effect_create(fx2::child_id(creator, kind), creator->category);
  if (c) {
    c->position = creator->position;
    c->parameters[kWeaponMode] = creator->parameters[kWeaponMode];
  }
  return c;
}

// Flashes B (the straight slash's) and C (the burst's).
void setup_flash(EffectInstance* c, uint8_t m, uint32_t colour, int32_t size_unit,
                 int32_t size_rand, int8_t alpha_step, int16_t size_step) {
  // Options 0 let a flash outlive its owner, since glint then drops the owner and plays on. In
  // mode 2 a unit of 32 with a spread of 63 gives sizes 192 to 255.
  c->flags = kEffectVisible;
  effect_frame_list(c, 13);
  c->colour = colour;
  c->scale = uint16_t((m + 4) * size_unit + Rand::range(0, size_rand));
  c->rotation = uint16_t(Rand::range(0, 4095));
  c->depth_bias = -50;
  c->draw_kind = 1;
  c->parameters[kOptions] = 0;
  c->parameters[fx2::kAlphaStep] = uint8_t(alpha_step);
  fx2::set_param_s16(c, fx2::kSizeStep, size_step);
}

// Rings P(j) (about the player's facing) and Q(j) (about the slash's base angles).
void setup_ring(EffectInstance* c, uint32_t j, uint8_t m, int16_t x, int16_t y) {
  // Ring 1 is built at half the scale of ring 0 and turned off the given angles by -255 to 256.
  // The acceleration holds no motion but radius, width and their growths, which is why times
  // scales w too.
  c->colour = 0x607f7f7f;
  c->depth_bias = -50;
  c->parameters[fx2::kAlphaStep] = 6;
  const float k = j == 0 ? 1.0f : 0.5f;
  const float radius = k * (16.0f + 4.0f * Rand::r());
  const float width = k * (32.0f + 8.0f * Rand::r());
  const float growth = k * (6.0f + 1.5f * Rand::r());
  const float width_growth = k * (3.0f + 0.75f * Rand::r());
  if (j == 0) {
    c->angle_x = angle(x);
    c->angle_y = angle(y);
  } else {
    c->angle_x = angle(x + Rand::range(0, 511) - 255);
    c->angle_y = angle(y + Rand::range(0, 511) - 255);
  }
  c->angle_z = int16_t(Rand::range(0, 4095));
  c->acceleration = times(Vec4{radius, width, growth, width_growth}, 1.0f + 0.4f * float(m));
}

// k picks one of eight sectors: the low two bits choose the quarter turn about y, and k below 4
// makes the tilt negative. k = 5 gives a tilt of 0 to 1023 and a y angle of 1024 to 2047. The
// velocity is a length along local z until ray turns it.
void setup_ray(EffectInstance* c, uint32_t k, uint8_t m) {
  c->colour = kWhite;
  c->depth_bias = -50;
  c->parameters[fx2::kAlphaStep] = 16;
  c->scale = uint16_t(0x1200 + (0x100 << m));
  fx2::set_param_s16(c, fx2::kSizeStep, int16_t(c->scale / 32));
  const int32_t x = Rand::range(0, 1023);
  c->angle_x = angle(k < 4 ? -x : x);
  c->angle_y = angle(int32_t(k & 3) * 1024 + Rand::range(0, 1023));
  c->angle_z = 0;
  c->velocity = Vec4{0, 0, 200.0f + 40.0f * float(m) + 60.0f * Rand::r(), 0};
}

// The curved slash of direction d; false when its trail cannot be made or d names no direction.
bool curved(EffectInstance* e) {
  const uint8_t d = e->parameters[kDirection], m = e->parameters[kWeaponMode];
  // The spawner passes 0xfe for a level beyond its table. Refusing it here keeps the angle table
  // from being read out of bounds, and slash_setup then ends the slash.
  if (d >= kAngles) {
    DbgReportOnce("fx19", __LINE__);
    return false;
  }
  if (!make_trail(e, kCurvedPoints)) return false;
  fx2::set_param_s16(e, fx2::kSizeStep, int16_t(e->scale / 32));
  set_field(e, kCounter, 0);
  set_field(e, kFadeIn, 4);
  // Directions 1 and 2 come from the finisher; the spawner's level table names neither. In mode 2
  // they get scale 0x1900 and point spacing 75, against 0x1400 and 50 for the rest.
  const bool wide = d == 1 || d == 2;
  e->scale = uint16_t(wide ? 0x1400 + (0x140 << m) : 0x1000 + (0x100 << m));
  const float w = wide ? (10.0f * m + 30.0f) * 1.5f : 10.0f * m + 30.0f;
  set_field(e, kHold, wide ? 24 : 8);
  set_field(e, kFadeOut, wide ? 32 : 24);
  const int16_t y = player_yaw();
  const float sy = calc_sin(y), cy = calc_cos(y), reach = 30.0f * m + 80.0f;
  const Vec4 o{e->position.x + reach * sy, e->position.y, e->position.z + reach * cy, 1.0f};
  const int32_t a = kDirectionAngle[d];
  const Vec4 along{w * calc_sin(a) * cy, w * calc_cos(a), -w * calc_sin(a) * sy, 0};
  const Vec4 back{-sy, 0, -cy, 0};
  Vec4* p = points(e);
  // A parabola whose apex, i = 4, lies beyond the joint along the player's facing, by 140 in mode
  // 2. t runs from -4 to 8, so the ends fall 16 and 64 back.
  for (uint32_t i = 0; i < kCurvedPoints; ++i) {
    const float t = float(int32_t(i) - 4);
    p[i] = plus(plus(o, times(along, t)), times(back, t * t));
    p[i].w = 1.0f;
  }
  const uint32_t packed = calc_vec_to_angles(along);
  const auto bx = int16_t(packed & kAngleMask), by = int16_t((packed >> 16) & kAngleMask);
  for (uint32_t j = 0; j < 2; ++j)
    if (EffectInstance* c = child(e, kRing)) setup_ring(c, j, m, bx, by);
  return true;
}

// The points run against the player's facing. In mode 2 they are 160 apart: point 0 lies 160
// beyond the joint, point 1 on it and point 4 480 to the player's side.
bool straight(EffectInstance* e) {
  const uint8_t m = e->parameters[kWeaponMode];
  if (!make_trail(e, kStraightPoints)) return false;
  set_field(e, kFadeIn, 4);
  set_field(e, kHold, 8);
  set_field(e, kFadeOut, 24);
  e->scale = uint16_t(0x1000 + (0x100 << m));
  fx2::set_param_s16(e, fx2::kSizeStep, int16_t(e->scale / 32));
  set_field(e, kCounter, 0);
  const int16_t y = player_yaw();
  const float length = -(20.0f * m + 120.0f);
  const Vec4 v{length * calc_sin(y), 0, length * calc_cos(y), 0};
  Vec4* p = points(e);
  for (uint32_t i = 0; i < kStraightPoints; ++i) {
    p[i] = plus(e->position, times(v, float(int32_t(i) - 1)));
    p[i].w = 1.0f;
  }
  for (uint32_t i = 0; i < 2; ++i)
    if (EffectInstance* c = child(e, kGlint)) setup_flash(c, m, kWhite, 32, 63, -8, 48);
  for (uint32_t j = 0; j < 2; ++j)
    if (EffectInstance* c = child(e, kRing)) setup_ring(c, j, m, 0, y);
  fx2::sound(e, kStraightSound);
  return true;
}

// The position comes first, since both set-ups build their points and children from it. A slash
// without an owner keeps the position it has.
void slash_setup(EffectInstance* e) {
  if (GameObject* o = fx2::owner_of(e))
    e->position = fx2::joint_position(o, e->parameters[kOwnerJoint]);
  if (!(e->parameters[kDirection] == kStraight ? straight(e) : curved(e))) return fx2::kill(e);
  e->flags |= kEffectVisible;
  effect_frame_list(e, 6);
  e->parameters[fx2::kBaseAlpha] = kBaseAlpha;
  e->depth_bias = -50;
  // Traced for the spawner's values: 0x2c gives the heavy impact and row 0, 0x20 row 0 alone, 0x14
  // the light impact and row 0, 4 the light impact and a random row. The heavy impact is silent
  // here; the finisher's burst plays a sound of its own.
  const uint8_t options = e->parameters[kOptions];
  if (options & kImpact) {
    const bool heavy = (options & kHeavyImpact) != 0;
    fx08_spawn_impact(&e->position, e->category, heavy ? kImpactHeavy : kImpactLight, 8);
    if (!heavy) fx2::sound(e, kImpactSound);
  }
  e->state[fx2::kWork] = uint8_t((options & kFirstRow) ? 0 : Rand::range(0, 3));
  e->state[fx2::kStep] = 0;
  e->state[fx2::kState] = 1;
}

// The fade in, hold and fade out of a slash.
void slash_fade(EffectInstance* e) {
  // The counter climbs in the fade in, runs down to 0 in the hold and climbs again in the fade
  // out. With lengths 4, 8 and 24 the alpha goes 28, 56, 84, 112, holds, then falls 108, 103 and
  // so on to 5, and the 36th run ends the slash.
  const int32_t base = e->parameters[fx2::kBaseAlpha];
  const int32_t counter = field(e, kCounter);
  switch (e->state[fx2::kState]) {
    case 1:
      if (counter + 1 < field(e, kFadeIn)) {
        set_field(e, kCounter, counter + 1);
        fx2::set_alpha(e, base * (counter + 1) / field(e, kFadeIn));
        e->scale = uint16_t(e->scale + fx2::param_s16(e, fx2::kSizeStep));
      } else {
        fx2::set_alpha(e, base);
        set_field(e, kCounter, field(e, kHold));
        e->state[fx2::kState] = 2;
      }
      return;
    case 2:
      set_field(e, kCounter, counter - 1);
      if (counter - 1 <= 0) e->state[fx2::kState] = 3;
      return;
    default:
      set_field(e, kCounter, counter + 1);
      if (counter + 1 >= field(e, kFadeOut)) return fx2::kill(e);
      fx2::set_alpha(e, base - base * (counter + 1) / field(e, kFadeOut));
  }
}

}  // namespace

// Glint 0 alone carries the sound, so the pair sounds once. The rotations come from overlapping
// ranges, 1024 to 3071 and 2048 to 4095.
void setup_glint(EffectInstance* e, uint32_t i, uint8_t m) {
  e->flags = kEffectVisible;
  effect_frame_list(e, 9);
  e->colour = kWhite;
  e->scale = uint16_t((m + 4) * 32 + Rand::range(0, 15));
  e->depth_bias = -20;
  e->draw_kind = 1;
  e->rotation = uint16_t((1024 << i) + Rand::range(0, 2047));
  if (i == 0) {
    e->parameters[kOptions] = kEndWithOwner | kSoundOnce;
    fx2::set_param_u32(e, fx2::kSound, kGlintSound);
  } else {
    e->parameters[kOptions] = kEndWithOwner;
  }
  e->parameters[kOwnerJoint] = 1;
  e->parameters[fx2::kAlphaStep] = uint8_t(-16);
  fx2::set_param_s16(e, fx2::kSizeStep, int16_t(e->scale / 8));
}

// Runs the glints and also the flashes of the slash and the burst. When the owner is leaving,
// nonzero options end the instance, while options 0 drop the owner and let it play out where it
// stands. The velocity serves as an offset in the joint's space.
void glint(EffectInstance* e) {
  if (GameObject* o = fx2::owner_of(e)) {
    if (fx2::leaving(o)) {
      if (e->parameters[kOptions] != 0) return fx2::kill(e);
      e->owner = emu::cptr<GameObject>{};
    } else {
      e->position = fx2::joint_point(o, e->parameters[kOwnerJoint], e->velocity);
    }
  }
  if (e->parameters[kOptions] & kSoundOnce) {
    fx2::sound(e, fx2::param_u32(e, fx2::kSound));
    e->parameters[kOptions] &= uint8_t(~kSoundOnce);
  }
  fx2::fade_step(e);
}

void slash(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (o && fx2::leaving(o)) e->owner = emu::cptr<GameObject>{};
  if (e->state[fx2::kState] == 0) {
    slash_setup(e);
    // A failed set-up may have left no trail buffer, and the steps below write through it.
    if (e->flags & kEffectKillAfter) return;
  }
  slash_fade(e);
  uint8_t& step = e->state[fx2::kStep];
  if (step < kColourSteps) {
    fx2::set_rgb(e, kColourRows[e->state[fx2::kWork] & 3][step]);
    ++step;
  }
  emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = fx2::alpha(e);
  trail_push(e, 0);
}

void ring(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) effect_frame_list(e, 3);
  fx2::expanding_ring(e);
}

// An emitter that stays where the owner's joint was on its first run. In mode 2 the counter starts
// at 16: a flash comes every second frame, 8 in all, and two rays a frame while the counter is 16
// to 5, 24 in all.
void burst(EffectInstance* e) {
  const uint8_t m = e->parameters[kWeaponMode];
  if (e->state[fx2::kState] == 0) {
    GameObject* o = fx2::owner_of(e);
    if (fx2::leaving(o)) return fx2::kill(e);
    e->position = fx2::joint_position(o, e->parameters[kOwnerJoint]);
    e->flags = 0;
    set_field(e, kCounter, (m + 6) * 2);
    fx2::sound(e, kBurstSound);
    e->state[fx2::kStep] = 0;
    e->state[fx2::kWork] = uint8_t(Rand::range(0, 7));
    e->state[fx2::kState] = 1;
  } else {
    set_field(e, kCounter, field(e, kCounter) - 1);
    if (field(e, kCounter) <= 0) return fx2::kill(e);
  }
  uint8_t& step = e->state[fx2::kStep];
  if (step == 0) {
    if (EffectInstance* c = child(e, kGlint)) setup_flash(c, m, 0x407f7f7f, 64, 255, -4, 56);
    step = 1;
  } else {
    --step;
  }
  if (field(e, kCounter) <= 4) return;
  uint8_t& work = e->state[fx2::kWork];
  for (uint32_t n = 0; n < 2; ++n) {
    if (EffectInstance* c = child(e, kRay)) setup_ray(c, work, m);
    // Moves on by 1 to 3 sectors, so two rays in a row never share one: 6 plus 3 wraps to 1.
    work = uint8_t((work + 1 + Rand::range(0, 2)) & 7);
  }
}

// The first run shows alpha 112, the next six lower it by 16 each, and the run that finds 16 left
// ends the ray. The length grows by 0.2 a run, so the tip reaches about 1.4 times the velocity.
void ray(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    if (!make_trail(e, kRayPoints)) return fx2::kill(e);
    e->flags |= kEffectVisible;
    effect_frame_list(e, 5);
    e->depth_bias = 0;
    fx2::set_param_float(e, kRayLength, 0.0f);
    Mat4 turn;
    calc_rot_matrix_zxy(turn, AngleVec{e->angle_x, e->angle_y, e->angle_z});
    const Vec4 d = e->velocity;
    // The velocity is turned once, here; w = 0 keeps a translation out of it.
    Vu0ApplyMatrix(e->velocity, turn, Vec4{d.x, d.y, d.z, 0.0f});
    e->state[fx2::kState] = 1;
  } else {
    const uint8_t step = e->parameters[fx2::kAlphaStep];
    if (fx2::alpha(e) <= step) return fx2::kill(e);
    fx2::set_alpha(e, fx2::alpha(e) - step);
    e->scale = uint16_t(e->scale + fx2::param_s16(e, fx2::kSizeStep));
  }
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  trail->tail_alpha = fx2::alpha(e);
  const float length = fx2::param_float(e, kRayLength) + 0.2f;
  fx2::set_param_float(e, kRayLength, length);
  Vec4* p = points(e);
  for (uint32_t i = 0; i < kRayPoints; ++i) {
    p[i] = plus(e->position, times(e->velocity, float(i) / 4.0f * length));
    p[i].w = 1.0f;
  }
  trail_push(e, 0);
}

}  // namespace fx19
