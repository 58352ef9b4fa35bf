// Streaks (kind 2): a 25-point trail laid across the hit whose colour runs down a ramp while it
// fades; part glows (kind 3): a growing ring on the player's weapon part.
#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"
#include "game/effect/fx08_tables.h"
#include "game/effect/fx08_world.h"
#include "game/effect/fx12_common.h"
#include "game/effect/trail_buffer.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace fx08 {

namespace {

// Runs two short-lived effects through step routines that are called again and again. The first
// call, with state 0, sets the effect up; later calls animate it and lower its alpha until too
// little is left to take away, which kills it. Setup acquires the draw buffer that later steps
// write to, so a failed setup kills the effect and leaves the state at 0. A streak's points are
// laid once in setup, and after that its colour and alpha change.
constexpr uint8_t kTrailKind = 16;
constexpr uint32_t kTrailPoints = 25;
constexpr uint8_t kStraightStyle = 5;
constexpr uint8_t kCycleFlags = 0x71;  // delay 1, 32 entries, running, no loop
constexpr uint8_t kGlowKind = 12;
constexpr uint32_t kGlowSound = 0x0d00050f;

Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0}; }
Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

bool make_trail(EffectInstance* e) {
  // The bytes from low to high are the kind, the last point's index, the alpha and 1, so alpha
  // 0x7f gives 0x017f1810. The effect's colour has to be set before this.
  const uint32_t parameters =
      kTrailKind | (kTrailPoints - 1) << 8 | uint32_t(alpha(e)) << 16 | 1u << 24;
  return trail_create(e, parameters) == 1;
}

Vec4* trail_points(EffectInstance* e) { return emu::to_ptr<TrailBuffer>(e->buffer)->points.get(); }

// False when the trail could not be had.
bool lay_streak(EffectInstance* e, uint8_t style) {
  Mat4 turn;
  calc_rot_matrix_y(turn, e->angle_y);
  if (style == kStraightStyle) {
    Vec4 v;
    Vu0ApplyMatrix(v, turn, Vec4{0, 0, -24, 0});
    if (!make_trail(e)) return false;
    Vec4* p = trail_points(e);
    // The factor runs from 12 down to -12, which puts point 12 on the effect's position and the
    // two ends 288 units to either side.
    for (int32_t i = kTrailPoints - 1; i >= 0; --i)
      p[i] = plus(e->position, scaled(v, float(i - 12)));
    return true;
  }
  Mat4 z;
  calc_rot_matrix_z(z, StreakStyleAngles[style]);
  Vu0MultiplyMatrix(turn, turn, z);
  const bool short_style = style == 2 || style == 8;
  Vec4 v, w;
  Vu0ApplyMatrix(v, turn, Vec4{0, short_style ? 18.0f : 24.0f, 0, 0});
  Vu0ApplyMatrix(w, turn, Vec4{0, 0, -3, 0});
  const Vec4 a = scaled(w, -0.3f);
  e->position = plus(e->position, scaled(w, 20));
  if (!make_trail(e)) return false;
  e->position.y += style == 2 ? 100.0f : style == 8 ? 150.0f : 30.0f;
  Vec4* p = trail_points(e);
  // Counting down matters, because w loses 0.3 of its first value after each point. Its factor at
  // i is 1 - 0.3 * (24 - i), so point 24 is pushed 24 w one way, point 10 is pushed 32 w the other
  // way and point 0 not at all, which bows the line.
  for (int32_t i = kTrailPoints - 1; i >= 0; --i) {
    p[i] = plus(plus(e->position, scaled(v, float(i - 12))), scaled(w, float(i)));
    w = plus(w, a);
  }
  return true;
}

void streak_setup(EffectInstance* e) {
  StreakFields f{e};
  e->flags |= kEffectVisible;
  e->blend = 0;
  e->draw_kind = kTrailKind;
  e->colour = 0x7f7f7f7f;
  e->scale = 0x3fff;
  e->depth_bias = -30;
  set_frame_list(e, 9);
  // A style past the angle table has no line to lie on.
  if (f.style() >= kStreakStyles || !lay_streak(e, f.style())) {
    kill(e);
    return;
  }
  ColorCycle* c = f.cycle();
  *c = ColorCycle{kCycleFlags, 2, 1, 0, emu::cptr<uint32_t>(streak_colours_addr())};
  e->colour = (e->colour & 0xff000000u) | (StreakColorTable[0] & 0xffffff);
  e->state[0] = 1;
}

float& ring_float(EffectInstance* e, uint32_t at) {
  return *reinterpret_cast<float*>(emu::to_ptr<uint8_t>(e->buffer) + at);
}

void part_glow_setup(EffectInstance* e) {
  const Fx08World& w = fx08_world();
  const int32_t part = w.weapon_part_kind ? w.weapon_part_kind() : -1;
  if (effect_draw_buffer_create(e, kGlowKind) != 1 || part < 0) {
    kill(e);
    return;
  }
  emu::to_ptr<uint8_t>(e->buffer)[0] = 5;
  ring_float(e, 8) = 2.0f;
  ring_float(e, 12) = 20.0f;
  set_frame_list(e, 5);
  e->flags = kEffectVisible;
  e->colour = 0x387f7f7f;
  // A part kind past the table turns the ring by nothing.
  const AnglePair angles = uint32_t(part) < kPartGlowKinds ? PartGlowAngles[part] : AnglePair{0, 0};
  // Taking 0 to 511 from 255 spreads the ring by -256 to 255 around the table's angle.
  e->angle_x = int16_t(angles.x + 255 - int32_t(fx12::rand_r() & 511));
  e->angle_y = int16_t(angles.y + 255 - int32_t(fx12::rand_r() & 511));
  const uint32_t player = w.player ? w.player() : 0;
  se_request(kGlowSound, int32_t(player), emu::to_ptr<void>(player), 0, 0, 0, 0);
  e->state[0] = 1;
}

}  // namespace

void streak_step(EffectInstance* e) {
  if (e->state[0] == 0) {
    streak_setup(e);
    return;
  }
  ColorCycle* c = StreakFields{e}.cycle();
  if (c->flags & kColorCycleRunning) e->colour = (e->colour & 0xff000000u) | ascr_color_cycle_step(c);
  // From 127 the alpha falls by 8 a step and reaches 7 after fifteen; the sixteenth step kills the
  // streak.
  if (alpha(e) < 8) {
    kill(e);
    return;
  }
  set_alpha(e, alpha(e) - 8u);
  if (auto* trail = emu::to_ptr<TrailBuffer>(e->buffer)) trail->tail_alpha = alpha(e);
}

void part_glow_step(EffectInstance* e) {
  if (e->state[0] == 0) {
    part_glow_setup(e);
    return;
  }
  // The starting alpha of 56 lasts fourteen steps, and the next one kills the glow.
  if (alpha(e) < 4) {
    kill(e);
    return;
  }
  set_alpha(e, alpha(e) - 4u);
  ring_float(e, 8) += 10.0f;
  ring_float(e, 12) += 5.0f;
}

}  // namespace fx08
