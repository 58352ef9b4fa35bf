// Family 21's blade kinds: the thrown blade's sweep and shimmer, the straight slash, the sprite
// with an alpha envelope, the slash on a struck enemy, and the ribbon and glints along the
// kind-2 part's blade.
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx21_internal.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace fx21 {

using fx2::Rand;

namespace {

// Five points give a slash a middle one: index minus 2 runs from -2 to 2, so the line reaches
// equally far to both sides of its centre.
constexpr uint32_t kSlashPoints = 5, kRibbonPoints = 23;
constexpr uint8_t kSlashPeak = 112;
constexpr uint32_t kEnemySlashSound = 0x22000204;
constexpr uint32_t kSlashId = 0x02150007, kMistId = 0x0a150002;
constexpr uint32_t kGlintSweepFrames = 24;

GameObject* part_of(const EffectInstance* e) { return e->owner2.get(); }
int16_t field(const EffectInstance* e, uint32_t at) { return fx2::param_s16(e, at); }
void set_field(EffectInstance* e, uint32_t at, int32_t v) { fx2::set_param_s16(e, at, int16_t(v)); }

// Packs the trail settings into one word: kind in the low byte, points minus one in the next, then
// alpha, then start mode. Kind 16 with 5 points and start mode 1 gives 0x01aa0410, where aa is the
// current alpha. More than 256 points would spill into the alpha byte. On false the callers kill
// the instance, since nothing after works without a trail.
bool make_trail(EffectInstance* e, uint8_t kind, uint32_t points, uint8_t start_mode) {
  return trail_create(e, kind | (points - 1) << 8 | uint32_t(fx2::alpha(e)) << 16 |
                             uint32_t(start_mode) << 24) != 0;
}
// Valid only after make_trail has succeeded; neither this nor set_trail_alpha tests the buffer.
Vec4* points(EffectInstance* e) { return emu::to_ptr<TrailBuffer>(e->buffer)->points.get(); }
void set_trail_alpha(EffectInstance* e, uint8_t a) {
  emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = a;
}

// Rotation by the instance's angles (Z, then X, then Y) with its position as translation.
Mat4 placed(const EffectInstance* e) {
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{e->angle_x, e->angle_y, e->angle_z});
  // The 1 in w makes this row a translation for points whose own w is 1, as all callers of apply
  // pass.
  m.row[3] = Vec4{e->position.x, e->position.y, e->position.z, 1.0f};
  return m;
}
Vec4 apply(const Mat4& m, const Vec4& v) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, v);
  return out;
}

// The rise of a thrown blade's crescent while its part is held: `step` for six frames.
void rise_while_held(EffectInstance* e, int32_t step) {
  // The step count caps the rise however long the part is held: 6 x 11 = 66 for the sweep, 6 x 15
  // = 90 for the shimmer.
  if (e->state[fx2::kStep] < 6) {
    ++e->state[fx2::kStep];
    fx2::set_alpha(e, fx2::alpha(e) + step);
  }
}
// The fade once let go; it ends when the alpha is not above the step.
void fade_out(EffectInstance* e, int32_t step) {
  // Testing before subtracting keeps the alpha from going below zero. From 66 with a step of 24 it
  // goes 42, 18, and the third call kills.
  if (fx2::alpha(e) <= step) return fx2::kill(e);
  fx2::set_alpha(e, fx2::alpha(e) - step);
}

// The slashes' envelope: fade in with growth, hold, fade out. The counter it leaves is the one
// the points take.
void slash_envelope(EffectInstance* e) {
  // With peak 112, fade-in 2 and hold 4, the first call gives alpha 56 and the second 112. Four
  // calls then hold it, and the fade counts up from there. As this can end the instance, callers
  // test kEffectKillAfter before they touch the trail.
  const int32_t peak = e->parameters[kPeak];
  int32_t counter = field(e, kCounter);
  switch (e->state[fx2::kState]) {
    case 1:
      ++counter;
      if (counter < field(e, kFadeIn)) {
        fx2::set_alpha(e, peak * counter / field(e, kFadeIn));
        e->scale = uint16_t(e->scale + field(e, kSizeStep));
      } else {
        fx2::set_alpha(e, peak);
        // The same field now counts down the hold, so its value jumps from the fade-in count to
        // the hold length.
        counter = field(e, kHold);
        e->state[fx2::kState] = 2;
      }
      break;
    case 2:
      // The hold leaves the counter at 0, which is where the fade-out needs to start counting.
      if (--counter <= 0) e->state[fx2::kState] = 3;
      break;
    default:
      ++counter;
      if (counter >= field(e, kFadeOut)) {
        set_field(e, kCounter, counter);
        return fx2::kill(e);
      }
      // With a fade-out of 8 the alpha falls by 14 a call, from 98 to 14, and the eighth call
      // kills. With 2 there is a single step at 56.
      fx2::set_alpha(e, peak - peak * counter / field(e, kFadeOut));
  }
  set_field(e, kCounter, counter);
}

// Both slashes call this once, after their trail exists. The fade-in must stay above zero because
// the slashes divide by it. At 2 it also means the scale grows by just one size step.
void setup_slash_envelope(EffectInstance* e, int16_t size, int16_t size_step, int16_t fade_out) {
  e->flags |= kEffectVisible;
  e->parameters[kPeak] = kSlashPeak;
  e->depth_bias = -10;
  e->scale = uint16_t(size);
  set_field(e, kSizeStep, size_step);
  set_field(e, kCounter, 0);
  set_field(e, kFadeIn, 2);
  set_field(e, kHold, 4);
  set_field(e, kFadeOut, fade_out);
  e->state[fx2::kState] = 1;
}

}  // namespace

// Copies the part's pose on each call while the blade is held. Once it is let go the last pose
// stays, and the fade plays out there. The copy comes before the state switch so that the slash
// made in state 0 starts from the current pose.
void sweep(EffectInstance* e) {
  GameObject* part = part_of(e);
  const bool held = !let_go(part);
  if (held) {
    e->position = part->position;
    e->angle_x = part->angles.x;
    e->angle_y = part->angles.y;
    e->angle_z = part->angles.z;
  }
  switch (e->state[fx2::kState]) {
    case 0: {
      if (part == nullptr) return fx2::kill(e);
      e->flags |= kEffectVisible;
      e->draw = effect_routine_id(sweep_draw);
      e->colour = 0x007f7f7f;
      e->depth_bias = -40;
      e->blend = 0;
      if (EffectInstance* s = effect_create(kSlashId, e->category)) {
        // The slash gets a copy of the pose and no link to the part, so it stays where the blade
        // was at this moment. The mist below gets the part itself instead.
        s->position = e->position;
        s->angle_x = e->angle_x;
        s->angle_y = e->angle_y;
        s->angle_z = e->angle_z;
        // The slash picks its shape row by this mode.
        s->parameters[kMode] = e->parameters[kMode];
      }
      if (EffectInstance* m = effect_create(kMistId, e->category)) {
        m->owner2 = part;
        m->parameters[kMode] = e->parameters[kMode];
      }
      e->state[fx2::kState] = 1;
      return;
    }
    case 1:
      if (!held) {
        // State 2 is never left, so a blade that reads as held again does not bring the sweep
        // back. The first fade step happens in this same call.
        e->state[fx2::kState] = 2;
        return fade_out(e, 24);
      }
      return rise_while_held(e, 11);
    default:
      return fade_out(e, 24);
  }
}

// State 0 runs on into the rest, so the first call already turns and brightens the sprite. The
// part is used only to tell when the blade is let go; the position is not copied from it.
void shimmer(EffectInstance* e) {
  GameObject* part = part_of(e);
  if (e->state[fx2::kState] == 0) {
    if (part == nullptr) return fx2::kill(e);
    e->flags = kEffectVisible | kEffectMove | kEffectFirstMove;
    e->draw = effect_routine_id(shimmer_draw);
    e->colour = 0x00bfb7b7;
    e->depth_bias = -40;
    e->blend = 0;
    set_field(e, kCounter, 0);
    e->state[fx2::kState] = 1;
  }
  // The rotation field serves as a signed turn per frame here. The spawner stores -16 as 65520,
  // and the cast brings back -16.
  e->angle_z = int16_t((e->angle_z + int16_t(e->rotation)) & kAngleMask);
  // Advances through the fade as well. set_field keeps 16 bits, so a long life wraps the value
  // round.
  set_field(e, kCounter, field(e, kCounter) + 96);
  if (e->state[fx2::kState] == 1) {
    if (!let_go(part)) return rise_while_held(e, 15);
    e->state[fx2::kState] = 2;
  }
  fade_out(e, 32);
}

// Plays the line of five points once, at the pose it was given. State 0 continues into the first
// envelope step in the same call.
void slash(EffectInstance* e) {
  const ShapeRow& row = shape_of(e);
  if (e->state[fx2::kState] == 0) {
    if (!make_trail(e, 19, kSlashPoints, 1)) return fx2::kill(e);
    effect_frame_list(e, 4);
    e->colour = 0x00606060;
    setup_slash_envelope(e, row.slash_size, int16_t(row.slash_size / 16), 2);
  }
  // Must be read before slash_envelope, which raises the counter. It is true only in the call that
  // set the slash up, so the impact group appears once.
  const bool opening = e->state[fx2::kState] == 1 && field(e, kCounter) == 0;
  slash_envelope(e);
  if (e->flags & kEffectKillAfter) return;
  const Mat4 m = placed(e);
  if (opening) {
    const Vec4 at = apply(m, Vec4{0, 0, 0, 1});
    fx08_spawn_impact_group(&at, nullptr, e->category, 0x1000400);
  }
  // The counter changes meaning between states, and the width follows it: 0.5 and 2 while opening,
  // then 1.5, 1, 0.5 and 0 through the hold, and 0.5 in the last fade step.
  const float open = float(field(e, kCounter)) / float(field(e, kFadeIn));
  Vec4* p = points(e);
  for (uint32_t i = 0; i < kSlashPoints; ++i)
    p[i] = apply(m, Vec4{open * row.slash_length * float(int32_t(i) - 2) * 0.5f, 0, 0, 1});
  // Points and tail alpha are written before the push so that it works on this frame's values.
  set_trail_alpha(e, fx2::alpha(e));
  trail_push(e, 0);
}

// Same course as slash, with fixed sizes and a longer fade. It does not follow the enemy: the pose
// is the one set by the spawner.
void enemy_slash(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    if (!make_trail(e, 16, kSlashPoints, 1)) return fx2::kill(e);
    effect_frame_list(e, 20);
    e->colour = 0x00706860;
    setup_slash_envelope(e, 3072, 192, 8);
    // Sits in state 0 behind the trail check, so it is asked for once, and not at all if the trail
    // could not be made.
    fx2::sound(e, kEnemySlashSound);
  }
  slash_envelope(e);
  if (e->flags & kEffectKillAfter) return;
  const Mat4 m = placed(e);
  const float open = float(field(e, kCounter)) / float(field(e, kFadeIn));
  Vec4* p = points(e);
  // The line lies 140 along the instance's own z. At half opening the x values are -50, -25, 0, 25
  // and 50; at the widest hold value of 2 they reach 200 to each side.
  for (uint32_t i = 0; i < kSlashPoints; ++i)
    p[i] = apply(m, Vec4{float(int32_t(i) - 2) * 0.5f * 100.0f * open, 0, 140.0f, 1});
  set_trail_alpha(e, fx2::alpha(e));
  trail_push(e, 0);
}

// States 0 and 1 rise to the peak, 2 holds, 3 and 4 fade out, 5 keeps its alpha.
void envelope(EffectInstance* e) {
  // Works on local copies of alpha and counter and writes them back after the switch. A branch
  // that returns early skips that write, as well as the size and rotation steps.
  int32_t a = fx2::alpha(e);
  int32_t peak = e->parameters[kPeak];
  int32_t counter = field(e, kCounter);
  const int32_t fade_in = field(e, kFadeIn), fade_out = field(e, kFadeOut);
  // Shared end of both rises: it sets the alpha to exactly the peak and loads the hold count.
  auto peaked = [&] {
    a = peak;
    counter = field(e, kHold);
    e->state[fx2::kState] = 2;
  };
  switch (e->state[fx2::kState]) {
    case 0:
      if (a + e->parameters[kAlphaStep] >= peak) {
        peaked();
      } else {
        a += e->parameters[kAlphaStep];
      }
      break;
    case 1:
      ++counter;
      // A fade-in of zero goes straight to the peak and avoids the division.
      a = fade_in > 0 ? peak * counter / fade_in : peak;
      if (counter >= fade_in || a >= peak) peaked();
      break;
    case 2:
      // A hold of 0 or 1 passes on to the fade setup in the same call.
      if (counter > 0) --counter;
      if (counter > 0) break;
      counter = fade_out;
      if (fade_out == 0) {
        // Without a fade-out the alpha stays as it is, and within this function only the size
        // reaching zero still ends the instance.
        e->state[fx2::kState] = 5;
        break;
      }
      peak = a;
      // The fade starts from the alpha actually reached, and state 4 reads this back as its peak
      // on later calls.
      e->parameters[kPeak] = uint8_t(peak);
      if (a < fade_out) {
        e->parameters[kAlphaStep] = 1;
        e->state[fx2::kState] = 4;
      } else {
        e->parameters[kAlphaStep] = uint8_t(a / fade_out);
        // State 3 subtracts a whole step and is chosen only if it divides evenly: 100 over 10
        // frames falls by 10. 100 over 8 leaves a remainder, so state 4 scales by the counter
        // instead, giving 87 first.
        e->state[fx2::kState] = a % fade_out == 0 ? 3 : 4;
      }
      break;
    case 3:
      if (a > e->parameters[kAlphaStep]) {
        a -= e->parameters[kAlphaStep];
      } else {
        return fx2::kill(e);
      }
      break;
    case 4:
      --counter;
      a = peak * counter / fade_out;
      if (counter <= 0 || a <= 0) {
        fx2::set_alpha(e, a < 0 ? 0 : a);
        return fx2::kill(e);
      }
      break;
    default:
      break;
  }
  fx2::set_alpha(e, a);
  set_field(e, kCounter, counter);
  // Summed in 32 bits so that a shrinking size stops at zero and does not wrap to a huge scale. A
  // size of zero kills, so an instance needs a scale above zero from the start.
  const int32_t size = int32_t(e->scale) + field(e, kSizeStep);
  e->scale = uint16_t(size < 0 ? 0 : size);
  e->rotation = uint16_t(e->rotation + field(e, kRotationStep));
  if (size <= 0) fx2::kill(e);
}

void ribbon(EffectInstance* e) {
  GameObject* part = part_of(e);
  if (fx2::leaving(part)) return fx2::kill(e);
  Vec4 a, b;
  fx2::part_vectors(part, &a, &b);
  // The two position fields hold the two blade points, not a present and a past place. They are
  // refreshed before the push on each call, which is what makes the ribbon follow the blade.
  e->position = fx2::joint_point(part, 0, a);
  e->prev_position = fx2::joint_point(part, 0, b);
  if (e->state[fx2::kState] == 0) {
    if (!make_trail(e, 4, kRibbonPoints, 0)) return fx2::kill(e);
    e->flags |= kEffectVisible;
    effect_frame_list(e, 6);
    e->colour = 0x007f7f7f;
    e->blend = 1;
    set_field(e, kCounter, 0);
    e->state[fx2::kState] = 1;
  }
  int32_t counter = field(e, kCounter);
  switch (e->state[fx2::kState]) {
    case 1:
      // Alpha climbs 18, 37, 56, 74, 93 and then 112. After 14 held calls it falls by 14 a call
      // from 98. That is 6 + 14 + 7 = 27 calls, and the next one kills.
      if (++counter > 5) {
        fx2::set_alpha(e, 112);
        counter = 14;
        e->state[fx2::kState] = 2;
      } else {
        fx2::set_alpha(e, 112 * counter / 6);
      }
      break;
    case 2:
      if (--counter <= 0) e->state[fx2::kState] = 3;
      break;
    default:
      if (++counter > 7) return fx2::kill(e);
      fx2::set_alpha(e, (8 - counter) * 112 / 8);
  }
  set_field(e, kCounter, counter);
  // The tail gets a quarter of the alpha, 28 at full strength.
  set_trail_alpha(e, uint8_t(fx2::alpha(e) / 4));
  trail_push(e, kTrailShift);
}

void glint(EffectInstance* e) {
  GameObject* part = part_of(e);
  if (fx2::leaving(part)) return fx2::kill(e);
  // Variant 0 is the single large glint; other values are the small ones, which differ among
  // themselves by index.
  const bool big = e->parameters[kVariant] == 0;
  if (e->state[fx2::kState] == 0) {
    e->flags |= kEffectVisible;
    e->colour = 0x00bfbfbf;
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->depth_bias = -40;
    e->draw_kind = 1;
    if (big) {
      effect_frame_list(e, 7);
      fx2::set_param_float(e, kHeight, 0.125f);
      fx2::set_param_float(e, kSweepEnd, 0.875f);
      e->parameters[kPeak] = 127;
      e->blend = 0;
      e->scale = 320;
    } else {
      // Each index starts a little further along the blade: index 0 sweeps from 0 to 0.75, index
      // 19 from 0.2375 to 0.9875.
      const float start = float(e->parameters[kIndex]) * 0.0125f;
      effect_frame_list(e, 10);
      fx2::set_param_float(e, kHeight, start);
      fx2::set_param_float(e, kSweepEnd, start + 0.75f);
      e->parameters[kPeak] = 111;
      e->blend = 4;
      e->scale = 32;
    }
    set_field(e, kCounter, 0);
    e->parameters[1] = 0;  // the sweep's frame
    e->state[fx2::kState] = 1;
  }
  const int32_t peak = e->parameters[kPeak];
  int32_t counter = field(e, kCounter);
  switch (e->state[fx2::kState]) {
    case 1:
      // Three calls up, 22 held and two down make 27, the same life as the ribbon.
      if (++counter < 3) {
        fx2::set_alpha(e, peak * counter / 3);
      } else {
        fx2::set_alpha(e, peak);
        counter = 22;
        e->state[fx2::kState] = 2;
      }
      break;
    case 2:
      if (big) fx2::set_alpha(e, peak - 8 + Rand::range(0, 15));
      if (--counter <= 0) e->state[fx2::kState] = 3;
      break;
    default:
      if (++counter > 2) return fx2::kill(e);
      fx2::set_alpha(e, peak * (3 - counter) / 3);
  }
  set_field(e, kCounter, counter);
  if (big) {
    const int32_t size = int32_t(e->scale) + ((Rand::next() & 1) ? 16 : -16);
    // The large glint's size wanders by 16 a call, and the limits keep it between 192 and 448.
    e->scale = uint16_t(size < 192 ? 192 : size > 448 ? 448 : size);
    e->rotation = uint16_t(e->rotation + 85);
  }
  // The sweep stops at 24, so the glint rests at its end point for the last calls.
  if (e->parameters[1] < kGlintSweepFrames) ++e->parameters[1];
  const float start = fx2::param_float(e, kHeight), end = fx2::param_float(e, kSweepEnd);
  // For the large glint at frame 12 this is 0.125 + 0.75 x 0.5 = 0.5, the middle between the two
  // blade points. Only y and z are blended below; x stays on the joint's axis.
  const float s = start + (end - start) * (float(e->parameters[1]) / kGlintSweepFrames);
  Vec4 a, b;
  fx2::part_vectors(part, &a, &b);
  const Vec4 along{0, (1 - s) * a.y + s * b.y, (1 - s) * a.z + s * b.z, 1.0f};
  e->position = fx2::joint_point(part, 0, along);
}

}  // namespace fx21
