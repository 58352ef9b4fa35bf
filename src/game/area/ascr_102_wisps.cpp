// The soul's small lights: sparks that converge on the receiving actor, and wisps that fly to its
// chest with a glow, a trail and an after-image a frame.
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/ascr_102_fx.h"
#include "game/area/ascr_helpers.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"

namespace a102 {
namespace {


uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
// Keeps just the low 8 bits of `a`, so 256 would turn into 0. Callers limit the value before
// passing it.
void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
// Merely sets a flag: the rest of the current update still runs, and a wisp's companions read the
// same flag to learn that it has ended.
void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
// Maps a draw from 0 to 1 onto -half to half: 0.75 with a half of 25 gives 12.5.
float spread(float half) { return float(rand_real2() * 2.0 - 1.0) * half; }

constexpr uint32_t kCategory = 2, kWispCategory = 0x800;
constexpr Vec4 kTargetPoint{-33, 7, -1, 1};
constexpr uint32_t kTargetJoint = 16;

// ---- Converging sparks (0x00ff0002).
constexpr uint32_t kSparkId = 0x00ff0002;
constexpr uint16_t kSparkLife = 70;
constexpr uint8_t kSparkAlphaTop = 96;
// Parameter bytes: started 0, lifetime 2, the colour cursor 4-11, the start scale 12, the
// fade-in step 14, the falling scale 16.
enum : uint32_t { kSStarted = 0, kSLife = 2, kSCycle = 4, kSScale0 = 12, kSFade = 14,
                  kSScale = 16 };

ColorCycle* spark_cycle(EffectInstance* e) {
  // Points into the parameter bytes instead of copying, so that ascr_color_cycle_step advances the
  // cursor stored there.
  return reinterpret_cast<ColorCycle*>(e->parameters + kSCycle);
}

void spark_start(EffectInstance* e) {
  e->parameters[kSStarted] = 1;
  e->flags |= 0x19;
  // One random bit selects both the colour table and the blend below; the two must stay paired.
  const bool table_a = rand_int32() & 1;
  const uint32_t table = table_a ? spark_table_a() : spark_table_b();
  *spark_cycle(e) = ColorCycle{0xf1, 2, 1, 0, emu::cptr<uint32_t>(table)};
  e->blend = table_a ? 3 : 0;
  const uint32_t* colours = emu::to_ptr<uint32_t>(table);
  e->colour = (e->colour & 0xff000000u) | (colours ? colours[0] & 0x00ffffffu : 0);
  // Gives 175 to 302. The start value is kept as an integer to derive the shrink per frame, and a
  // float copy holds the running scale.
  e->scale = uint16_t(175 + (rand_int32() & 0x7f));
  put(e, kSScale0, e->scale);
  put(e, kSScale, float(e->scale));
  e->rotation = uint16_t(rand_int32() & 0xfff);
  e->depth_bias = -50;
  // Yields 1, 3, 5 or 7. From alpha 0, a step of 7 reaches the top of 96 on the 14th update, while
  // a step of 1 has added just 70 when the spark's life ends.
  e->parameters[kSFade] = uint8_t(2 * (rand_int32() & 3) + 1);
  // The scatter must come before the direction is taken, so that each spark heads for the joint
  // from its own place.
  e->position.x += spread(25);
  e->position.y += spread(50);
  e->position.z += spread(25);
  const Vec4 to = joint_position(e->owner.get(), 0);
  const Vec4 way = sub(to, e->position);
  // The target is sampled once, so a spark does not follow an actor that moves later. Velocity is
  // a hundredth of the way and acceleration a ten-thousandth. Added up once a frame over 70
  // frames, that covers about 0.7 + 0.25, or 95 percent of the distance.
  e->velocity = scaled(way, 0.01f);
  e->acceleration = scaled(way, 0.0001f);
}

// ---- Wisps (kind 0), their glows and trails (kind 1), their after-images (kind 2).
constexpr uint32_t kWispId = 0x00ff0031, kGlowId = 0x01ff0002, kTrailId = 0x01ff0031;
constexpr uint32_t kImageId = 0x02ff0131;
constexpr uint8_t kWisp = 0, kCompanion = 1, kImage = 2;
constexpr uint16_t kWispLife = 70;
constexpr uint8_t kHasGlow = 0x1, kHasTrail = 0x2, kCompanionsMade = 0x80;
// Wisp bytes: started 0, size row 1, companions 3, lifetime 4, angles a 6 and b 8, colour index
// 10, flight 28.
enum : uint32_t { kWStarted = 0, kWRow = 1, kWBits = 3, kWLife = 4, kWAngleA = 6, kWAngleB = 8,
                  kWColour = 10, kWFlight = 28 };
// Companion bytes: started 0, glow 0 / trail 1 at 4, trail length 5, the flip word 8, the wisp
// 24.
enum : uint32_t { kCStarted = 0, kCForm = 4, kCLength = 5, kCFlip = 8, kCWisp = 24 };
constexpr uint8_t kGlow = 0, kTrail = 1;
// After-image bytes: its start scale 0.
enum : uint32_t { kIScale0 = 0 };
// One value per byte, 0x017f1403 in all. The 20 matches the length that companion writes at
// kCLength.
constexpr uint32_t kTrailParams = 3 | 20u << 8 | 0x7fu << 16 | 1u << 24;

uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }

const WispSize& size_row(const EffectInstance* wisp) {
  const uint8_t row = wisp->parameters[kWRow];
  return kWispSizes[row < kWispRows ? row : 0];
}

void random_frame(EffectInstance* e) {
  // Picks one of four frames. If there is no record, the current frame and its timer stay as they
  // are.
  if (const uint32_t at = effect_frame_record(e, 0, rand_int32() & 3)) {
    e->frame = emu::cptr<EffectFrameRecord>(at);
    e->frames_left = e->frame->duration;
  }
}

EffectInstance* companion(EffectInstance* wisp, uint32_t id, uint8_t form) {
  EffectInstance* c = effect_create(id, kWispCategory);
  if (!c) return nullptr;
  c->owner = wisp->owner;
  // Companions run the wisp's own update routine, which sorts them out by the kind in their id.
  c->update = wisp->update;
  c->position = c->prev_position = wisp->position;
  c->colour = wisp->colour;
  c->parameters[kCForm] = form;
  // A plain address that holds no claim on the wisp. companion_step relies on the wisp's kill flag
  // to know when to stop following it.
  put(c, kCWisp, emu::to_addr(wisp));
  const WispSize& s = size_row(wisp);
  if (form == kGlow) {
    // Starts midway between the bounds 32 and 64 that glow_step keeps to.
    set_alpha(c, 48);
    c->scale = s.glow;
    c->rotation = uint16_t(rand_int32() & 0xfff);
    c->depth_bias = -6;
    c->draw_kind = 1;
  } else {
    c->parameters[kCLength] = 20;
    c->scale = s.trail;
    c->depth_bias = -4;
    random_frame(c);
    c->flags |= 6;
    c->draw_kind = 3;
  }
  return c;
}

void after_image(EffectInstance* wisp) {
  EffectInstance* e = effect_create(kImageId, kWispCategory);
  if (!e) return;
  e->owner = wisp->owner;
  e->update = wisp->update;
  e->position = e->prev_position = wisp->position;
  e->colour = wisp->colour;
  // Must follow the colour copy, which brings the wisp's alpha along. image_step takes off 1 a
  // call, so an image started at 40 is killed on its 40th.
  set_alpha(e, 40);
  e->scale = uint16_t(80 + (rand_int32() & 31));
  put(e, kIScale0, e->scale);
  e->depth_bias = -6;
  random_frame(e);
  const int32_t yaw = int32_t(rand_int32() & 0xfff), pitch = int32_t(rand_int32() & 0xfff);
  // Yaw and pitch give a direction of length 1, so the image drifts one unit a step whichever way
  // it goes.
  e->velocity = Vec4{calc_cos(pitch) * calc_sin(yaw), calc_sin(pitch),
                     calc_cos(pitch) * calc_cos(yaw), 0.0f};
  e->flags |= kEffectVisible;
}

// A 12-bit angle turned toward the target by at most `step`.
int16_t turn(int16_t angle, int32_t target, int32_t step) {
  // Masking and folding give the shorter way round, from -2048 to 2047. From 4000 toward 100 the
  // difference is 196, not -3900; with a step of 48 the result is 4048. Negative angles work too,
  // since the mask wraps them.
  int32_t d = ((target - angle) & 0xfff);
  if (d >= 2048) d -= 4096;
  if (d > step) d = step;
  if (d < -step) d = -step;
  return int16_t((angle + d) & 0xfff);
}

void wisp_start(EffectInstance* e) {
  e->parameters[kWStarted] = 1;
  e->flags |= kEffectVisible;
  set_alpha(e, 127);
  e->scale = size_row(e).wisp;
  e->depth_bias = -4;
  // Plain assignment clears old bits before the two lines below record which companions were
  // really made. Scale, alpha and size row are set by then, because companion copies from the
  // wisp.
  e->parameters[kWBits] = kCompanionsMade;
  if (companion(e, kGlowId, kGlow)) e->parameters[kWBits] |= kHasGlow;
  if (companion(e, kTrailId, kTrail)) e->parameters[kWBits] |= kHasTrail;
}

void wisp_fly(EffectInstance* e, uint16_t frames_left) {
  const Vec4 target = joint_point(e->owner.get(), kTargetJoint, kTargetPoint);
  // The curved path need not end on the target, so the last frame places the wisp there exactly.
  // It also keeps the division below to 2 or more.
  if (frames_left <= 1) {
    e->position = target;
    return;
  }
  const int32_t heading = angle_of_points(e->position.x, e->position.z, target.x, target.z);
  // Both angles turn toward the same heading, but a by at most 48 and b by at most 32 of 4096
  // units, about 4.2 and 2.8 degrees a frame. The target is read afresh each frame, so the wisp
  // follows a moving actor.
  const int16_t a = turn(get<int16_t>(e, kWAngleA), heading, 48);
  const int16_t b = turn(get<int16_t>(e, kWAngleB), heading, 32);
  put(e, kWAngleA, a);
  put(e, kWAngleB, b);
  // The way to the target is turned by b, then by a in the x-y plane, and the wisp moves
  // 1/frames_left of it. With 10 frames left and 100 units to go it moves 10 units in the bent
  // direction, and the path straightens as the angles settle.
  Vec4 off = sub(target, e->position), by_y;
  ascr_vec_rot_y(by_y, off, b);
  const float c = calc_cos(a), s = calc_sin(a);
  off = Vec4{by_y.x * c - by_y.y * s, by_y.x * s + by_y.y * c, by_y.z, 0.0f};
  e->position.x += off.x / frames_left;
  e->position.y += off.y / frames_left;
  e->position.z += off.z / frames_left;
}

void wisp_step(EffectInstance* e) {
  const uint16_t left = get<uint16_t>(e, kWLife);
  if (left == 0) {
    kill(e);
    return;
  }
  // The first call sets up and does not move. With a life of 70, the wisp flies on the calls that
  // find 69 down to 2 and lands on the one that finds 1.
  if (!e->parameters[kWStarted])
    wisp_start(e);
  else
    wisp_fly(e, left);
  // Made after the move, so the image marks the new position, but before the colour changes, so it
  // carries the colour of the previous frame.
  after_image(e);
  const uint8_t n = e->parameters[kWColour] & 31;
  e->parameters[kWColour] = uint8_t((n + 1) & 31);
  // Replaces the whole word, so the 127 set in wisp_start gives way to 96 within the same call.
  e->colour = kWispColours[n] | 96u << 24;
  e->blend = 1;
  put(e, kWLife, uint16_t(left - 1));
  if (left == 1) kill(e);
}

void glow_step(EffectInstance* c, const EffectInstance* wisp) {
  c->colour = (c->colour & 0xff000000u) | (wisp->colour & 0x00ffffffu);
  if (!c->parameters[kCStarted]) {
    c->parameters[kCStarted] = 1;
    c->flags |= kEffectVisible;
  }
  // One random bit moves alpha up or down by 2, and the limits hold it between 32 and 64, which
  // makes the glow flicker. Colour follows the wisp, but alpha is the glow's own.
  const uint32_t v = frand_step(g_System.fast_random[0]);
  const uint8_t a = alpha(c);
  if (v & 0x100) {
    if (a < 64) set_alpha(c, a + 2);
  } else if (a > 32) {
    set_alpha(c, a - 2);
  }
}

void trail_step(EffectInstance* c, EffectInstance* wisp) {
  c->colour = wisp->colour;
  if (!c->parameters[kCStarted]) {
    c->parameters[kCStarted] = 1;
    // The buffer is requested on the trail's first step. On failure the wisp's bit is cleared, so
    // it no longer claims a trail, and the companion ends before anything is pushed.
    if (!trail_create(c, kTrailParams)) {
      wisp->parameters[kWBits] &= uint8_t(~kHasTrail);
      kill(c);
      return;
    }
    c->flags |= kEffectVisible;
    put(c, kCFlip, uint32_t(1));
  }
  // Toggled before the push: the first frame turns the initial 1 into 0, and later frames
  // alternate.
  put(c, kCFlip, get<uint32_t>(c, kCFlip) ^ 1u);
  trail_push(c, kTrailShift);
}

void companion_step(EffectInstance* c) {
  EffectInstance* wisp = emu::to_ptr<EffectInstance>(get<uint32_t>(c, kCWisp));
  // Tested before the wisp's position and colour are read, so glow and trail end once the wisp is
  // marked.
  if (!wisp || (wisp->flags & kEffectKillAfter)) {
    kill(c);
    return;
  }
  c->blend = 1;
  c->prev_position = c->position;
  c->position = wisp->position;
  if (c->parameters[kCForm] == kGlow)
    glow_step(c, wisp);
  else
    trail_step(c, wisp);
}

void image_step(EffectInstance* e) {
  const uint8_t a = alpha(e);
  if (a <= 1) {
    set_alpha(e, 0);
    kill(e);
    return;
  }
  set_alpha(e, a - 1);
  // Integer division: start scales 80 to 95 grow by 2 a step and 96 to 111 by 3. An image begun at
  // 80 has grown to 158 after its 39 steps.
  e->scale = uint16_t(e->scale + get<uint16_t>(e, kIScale0) / 32);
  e->position.x += e->velocity.x;
  e->position.y += e->velocity.y;
  e->position.z += e->velocity.z;
}

}  // namespace

// Makes two sparks per call at the same point; spark_start scatters them on their first update. If
// the first cannot be made, the second is not tried.
void sparks_converge_spawn(GameObject* owner, const Vec4& at) {
  for (int n = 0; n < 2; ++n) {
    EffectInstance* e = effect_create(kSparkId, kCategory);
    if (!e) return;
    e->owner = owner;
    e->position = at;
    put(e, kSLife, kSparkLife);
    e->update = effect_routine_id(spark_converge_update);
  }
}

void spark_converge_update(EffectInstance* e) {
  if (!e->parameters[kSStarted]) spark_start(e);
  const uint8_t a = alpha(e);
  // Summed in 32 bits so that it cannot wrap past 255 before the limit of 96 applies.
  const uint32_t up = a + e->parameters[kSFade];
  set_alpha(e, up > kSparkAlphaTop ? kSparkAlphaTop : up);
  // Removes two thirds of the scale over the life: a start of 210 loses 2 a call and stands at 70
  // after 70 calls. The running value stays a float, since rounding it each frame would make the
  // shrink uneven.
  const float drop = float(get<uint16_t>(e, kSScale0)) / (1.5f * kSparkLife);
  float scale = get<float>(e, kSScale) - drop;
  if (scale < 0) scale = 0;
  put(e, kSScale, scale);
  e->scale = uint16_t(scale);
  e->colour = (e->colour & 0xff000000u) | (ascr_color_cycle_step(spark_cycle(e)) & 0x00ffffffu);
  const uint16_t left = get<uint16_t>(e, kSLife);
  put(e, kSLife, uint16_t(left ? left - 1 : 0));
  // Kills on the call that finds 1 left, the 70th, and also if the life was already 0.
  if (left <= 1) kill(e);
}

void wisp_spawn(GameObject* owner, const Vec4& at) {
  EffectInstance* e = effect_create(kWispId, kWispCategory);
  if (!e) return;
  e->owner = owner;
  e->position = point(at.x + spread(25), at.y + spread(25), at.z + spread(25));
  e->prev_position = e->position;
  e->parameters[kWRow] = (rand_int32() & 1) ? 2 : 0;
  put(e, kWLife, kWispLife);
  e->parameters[kWFlight] = 1;
  put(e, kWAngleA, int16_t(rand_int32() & 0xfff));
  // Keeps b away from 0 so the flight begins bent. The draw gives -1024 to 1023, and the shift
  // moves that to 511 to 1534 or -512 to -1535, at least about 45 degrees to either side.
  int32_t b = 1023 - int32_t(rand_int32() & 0x7ff);
  b += b >= 0 ? 511 : -511;
  put(e, kWAngleB, int16_t(b));
  e->update = effect_routine_id(wisp_update);
}

void wisp_update(EffectInstance* e) {
  // Wisp, companions and images share this routine because the makers copy the wisp's update; the
  // kind byte in the id must therefore match the parameter layout each step reads.
  switch (kind_of(e)) {
    case kWisp:
      wisp_step(e);
      break;
    case kCompanion:
      companion_step(e);
      break;
    case kImage:
      image_step(e);
      break;
    default:
      break;
  }
}

}  // namespace a102
