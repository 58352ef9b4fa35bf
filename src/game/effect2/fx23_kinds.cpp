// Family 23's drawn kinds: the trails, glows and sparks on the weapon's chain joints, and the
// struck burst's puffs, bolts, flash rings, ground flashes and rings.
#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx23_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace fx23 {

using fx2::Rand;

namespace {

// Sets up, moves and fades the effect's visible pieces, one instance per call. A call with kState
// at 0 does the set-up; later calls grow, fade or re-lay the piece until it kills itself. The
// chain pieces read joint numbers from their parameters and look them up on the second owner, so
// they follow the weapon. The bolts start from random joints of the struck object, and the ground
// bolt also creates the flashes and rings at its foot. Routines that read an owner's joints first
// check that this owner is not leaving.
constexpr uint32_t kWhite = 0x7f7f7f7f;
constexpr uint32_t kTrailPoints = 11, kGroundBoltPoints = 7;
// The two bolts test this differently: ground_bolt ends in its twelfth call, joint_bolt in its
// thirteenth without drawing. Both lay new points in six calls, at frames 0, 2, 4, 6, 8 and 10.
constexpr uint8_t kBoltFrames = 12;

// t is not clamped, and lay_points depends on that to run past b.
Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1.0f};
}
Vec4 jitter(const Vec4& p, float x, float y, float z) {
  const float dx = Rand::centred() * x, dy = Rand::centred() * y, dz = Rand::centred() * z;
  return Vec4{p.x + dx, p.y + dy, p.z + dz, 1.0f};
}
Vec4* points(EffectInstance* e) { return emu::to_ptr<TrailBuffer>(e->buffer)->points.get(); }
// An index, not a count: lay_points writes p[n] itself.
uint8_t last_point(EffectInstance* e) { return emu::to_ptr<TrailBuffer>(e->buffer)->n; }
// The count is packed less one: kind 18 with 11 points gives 0x017f0a12. Callers kill the instance
// on false, because points() needs the buffer.
bool make_trail(EffectInstance* e, uint8_t kind, uint32_t count) {
  return trail_create(e, kind | (count - 1) << 8 | 0x7fu << 16 | 1u << 24) != 0;
}

// Point i of n = start + (end - start) (i + 1) / n, so the last lies one segment past the end.
void lay_points(EffectInstance* e, const Vec4& start, const Vec4& end, float x, float y, float z) {
  Vec4* p = points(e);
  const uint8_t n = last_point(e);
  // With n = 10, p[1] lies at 0.2 of the way, p[9] at the end and p[10] at 1.1, so the first gap
  // is twice as wide as the others before jitter.
  for (uint32_t i = n; i >= 1; --i) p[i] = jitter(lerp(start, end, float(i + 1) / n), x, y, z);
  // The start gets no jitter, which keeps the trail attached to its joint.
  p[0] = start;
}

// The player (owner) and the weapon part (second owner) of the chain kinds.
bool owners_left(const EffectInstance* e) {
  return fx2::leaving(fx2::owner_of(e)) || fx2::leaving(fx2::second_owner_of(e));
}

// Joint j's world matrix of the weapon's model; null, with one report, for one it lacks.
const Mat4* weapon_joint(const EffectInstance* e, uint32_t j) {
  const Mat4* m = fx2::joint_matrix(fx2::second_owner_of(e), j);
  if (m == nullptr) DbgReportOnce("fx23", __LINE__);
  return m;
}

// A joint of the struck object: (b & 15) + (b & 7), 0 past its model's joints.
uint32_t random_joint(const GameObject* o) {
  // Both masks take the low three bits, so the sum is even and runs from 0 to 22: low bits 5 give
  // 10, low bits 13 give 18.
  const uint32_t b = Rand::terms(2);
  const uint32_t j = (b & 15) + (b & 7);
  const Model* m = o ? o->model.get() : nullptr;
  return m && j < m->joint_count ? j : 0;
}

// Alpha by 24 while above 23, by 2 while 2 or more, else by 1; the end at 0.
void fade_ladder(EffectInstance* e) {
  // From 63 the alpha goes 39, 15, 13 and on down to 1, then 0 in the tenth call.
  const int32_t a = fx2::alpha(e);
  const int32_t next = a > 23 ? a - 24 : a >= 2 ? a - 2 : a - 1;
  fx2::set_alpha(e, next < 0 ? 0 : next);
  if (next <= 0) fx2::kill(e);
}

}  // namespace

// The points are laid afresh from the joints' current places in each call, so the trail stays on
// the moving chain and flickers with the new jitter.
void trail(EffectInstance* e) {
  if (owners_left(e)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    if (!make_trail(e, 18, kTrailPoints)) return fx2::kill(e);
    fx2::sprite_setup(e, e->draw_kind, kWhite, -40);
    e->scale = uint16_t(2815 + Rand::range(0, 2047));
    effect_frame_list(e, uint32_t(2 + Rand::range(0, 1)));
    e->state[fx2::kState] = 1;
  }
  const Mat4* a = weapon_joint(e, e->parameters[kFrom]);
  const Mat4* b = weapon_joint(e, e->parameters[kTo]);
  if (a == nullptr || b == nullptr) return fx2::kill(e);
  const int32_t alpha = fx2::alpha(e);
  // From 127, 21 steps of 6 leave 1, and the 22nd call ends the trail before it lays or pushes
  // anything.
  const int32_t next = alpha < 6 ? alpha - 1 : alpha - 6;
  fx2::set_alpha(e, next < 0 ? 0 : next);
  // Copied after the clamp, so the tail fades level with the instance's own alpha.
  emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = fx2::alpha(e);
  if (next <= 0) return fx2::kill(e);
  lay_points(e, a->row[3], b->row[3], 20.0f, 20.0f, 20.0f);
  trail_push(e, 0);
}

// Stays at full alpha on its chain segment while the player's kHeld bit is set, and fades once the
// bit clears.
void glow(EffectInstance* e) {
  if (owners_left(e)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 0, 0x1f4f4f4f, -40);
    e->scale = 191;
    effect_frame_list(e, 8);
    e->state[fx2::kState] = 1;
  }
  const Mat4* a = weapon_joint(e, e->parameters[kFrom]);
  const Mat4* b = weapon_joint(e, e->parameters[kTo]);
  if (a == nullptr || b == nullptr) return fx2::kill(e);
  // The word holds 0 to 7: index 3 sits halfway, and index 7 sits on joint b. The divisor must
  // match the number of glows lay_step makes.
  e->position = lerp(a->row[3], b->row[3], float(fx2::param_u32(e, kWord) + 1) / 8.0f);
  if (fx2::hit_state(fx2::owner_of(e)) & kHeld) return;
  const int32_t alpha = fx2::alpha(e);
  const int32_t next = alpha >= 2 ? alpha - 2 : alpha - 1;
  fx2::set_alpha(e, next < 0 ? 0 : next);
  if (next <= 0) fx2::kill(e);
}

void sparks(EffectInstance* e) {
  if (owners_left(e)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x5f7f4040, -10);
    e->rotation = uint16_t(Rand::range(0, 4095));
    const uint32_t b = Rand::terms(2);
    // The low five bits count twice, so the range is 31 to 189: a masked value of 40 gives 31 + 40
    // + 8 = 79.
    e->scale = uint16_t(31 + (b & 127) + (b & 31));
    e->state[fx2::kState] = 1;
  }
  // The list is picked anew in each call, as is the position below, so the spark jumps about its
  // joint for its 15 calls.
  effect_frame_list(e, uint32_t(5 + Rand::range(0, 1)));
  const Mat4* m = weapon_joint(e, e->parameters[kStep]);
  if (m == nullptr) return fx2::kill(e);
  e->position = jitter(m->row[3], 50.0f, 30.0f, 50.0f);
  if (++e->parameters[kCounter] >= 15) fx2::kill(e);
}

// Serves the dark and the bright puff, which differ in colour, frame list and spread. The scatter
// is applied once, around the place copied from the creator.
void puff(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  const bool dark = fx2::kind_of(e) == kDarkPuff;
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, dark ? 0x4f342a38 : 0x4f7f7f7f, -40);
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->scale = 255;
    effect_frame_list(e, dark ? 5 : 10);
    const float spread = dark ? 10.0f : 30.0f;
    e->position = jitter(e->position, spread, spread, spread);
    e->state[fx2::kState] = 1;
    return;
  }
  e->scale = uint16_t(e->scale + 48);
  const int32_t alpha = fx2::alpha(e);
  // From 79, 15 steps of 5 leave 4, then four steps of 1 end it, 19 calls after set-up.
  const int32_t next = alpha > 4 ? alpha - 5 : alpha - 1;
  fx2::set_alpha(e, next < 0 ? 0 : next);
  if (next <= 0) fx2::kill(e);
}

void ground_bolt(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  const uint32_t j = random_joint(o);
  const Vec4 start = fx2::joint_position(o, j);
  const float reach = Rand::r() * 50.0f + 100.0f;
  Vec4 out = fx2::turn_y(Vec4{0, 0, reach, 0}, Rand::range(0, 4095));
  if (const Mat4* m = fx2::joint_matrix(o, j)) {
    Vec4 turned;
    // With w at 0 the matrix turns the offset without adding the joint's translation, which start
    // already contains.
    Vu0ApplyMatrix(turned, *m, Vec4{out.x, out.y, out.z, 0.0f});
    out = turned;
  }
  Vec4 end{start.x + out.x, start.y + out.y, start.z + out.z, 1.0f};
  // Keeps the bolt from aiming above the joint it leaves.
  if (end.y > start.y) end.y = start.y;
  if (e->state[fx2::kState] == 0) {
    if (!make_trail(e, 18, kGroundBoltPoints)) return fx2::kill(e);
    fx2::sprite_setup(e, e->draw_kind, kWhite, -40);
    e->scale = uint16_t(2815 + Rand::range(0, 2047));
    effect_frame_list(e, uint32_t(2 + Rand::range(0, 1)));
    float ground = 0.0f;
    // The ground is sampled once, under the first end point, and that height serves for the bolt's
    // whole life. A nonzero result ends the bolt.
    if (collision_ground_height(collision_world_get(), end, &ground, nullptr) != 0)
      return fx2::kill(e);
    fx2::set_param_float(e, kGround, ground);
    e->state[fx2::kState] = 1;
  }
  const uint8_t frame = e->parameters[kFrames]++;
  if ((frame & 1) == 0) {
    lay_points(e, start, end, 20.0f, 20.0f, 20.0f);
    // The last point lies a segment past the end; pulling it to the stored height makes the bolt
    // touch the ground.
    Vec4& last = points(e)[last_point(e)];
    last.y = fx2::param_float(e, kGround);
    // ground_flash reads the word to choose a frame list, so the pair differs: 0 takes list 10, 1
    // takes list 5.
    for (uint32_t w = 0; w < 2; ++w)
      if (EffectInstance* c = child(e, fx2::bank_of(e), kGroundFlash)) {
        c->position = last;
        fx2::set_param_u32(c, kWord, w);
      }
    if (EffectInstance* c = child(e, fx2::bank_of(e), kGroundRing)) c->position = last;
  }
  // Pushed on odd frames too, with the points left from the frame before; joint_bolt pushes on
  // even frames alone.
  trail_push(e, 0);
  if (frame + 1 >= kBoltFrames) fx2::kill(e);
}

void joint_bolt(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    if (!make_trail(e, 3, kTrailPoints)) return fx2::kill(e);
    fx2::sprite_setup(e, e->draw_kind, 0x2f7f4f4f, -40);
    e->scale = uint16_t(511 + Rand::range(0, 511));
    effect_frame_list(e, 7);
    e->state[fx2::kState] = 1;
  }
  const Vec4 start = fx2::joint_position(o, random_joint(o));
  Mat4 rx, rz;
  calc_rot_matrix_x(rx, 1023 - Rand::range(0, 2047));
  calc_rot_matrix_z(rz, 1023 - Rand::range(0, 2047));
  Vec4 a, b;
  // The offset starts along Y and is tipped about X, then Z. Unlike the ground bolt's, it is not
  // turned by the joint's matrix.
  Vu0ApplyMatrix(a, rx, Vec4{0, Rand::r() * 50.0f + 100.0f, 0, 0});
  Vu0ApplyMatrix(b, rz, a);
  const Vec4 end{start.x + b.x, start.y + b.y, start.z + b.z, 1.0f};
  const uint8_t frame = e->parameters[kFrames]++;
  if (frame + 1 > kBoltFrames) return fx2::kill(e);
  if ((frame & 1) == 0) {
    lay_points(e, start, end, 30.0f, 10.0f, 30.0f);
    trail_push(e, 0);
  }
}

// Nothing here sets kState or the buffer, so flash_ring_start must do both for later calls to get
// past the first branch.
void flash_ring(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    fx2::flash_ring_start(e, 0x3a7f4f4f);
    return;
  }
  // From 58, 14 steps of 4 leave 2, and the next call ends the ring.
  if (fx2::alpha(e) < 4) return fx2::kill(e);
  fx2::set_alpha(e, fx2::alpha(e) - 4);
  auto* r = emu::to_ptr<RingBuffer>(e->buffer);
  r->inner_radius += 15.0f;
  r->width += 7.5f;
}

// Serves both the flash and the ring on the ground. Neither checks an owner, as ground_bolt gives
// them none, so they finish fading after the bolt is gone.
void ground_flash(EffectInstance* e) {
  const bool ring = fx2::kind_of(e) == kGroundRing;
  if (e->state[fx2::kState] == 0) {
    e->flags = kEffectVisible;
    e->depth_bias = -40;
    e->rotation = uint16_t(Rand::range(0, 4095));
    if (ring) {
      e->draw_kind = 2;
      e->colour = 0x3f3f3f3f;
      e->scale = uint16_t(511 + Rand::range(0, 511));
      effect_frame_list(e, 8);
    } else {
      fx2::sprite_setup(e, 1, 0x4f3f3f3f, -40);
      e->angle_y = int16_t(Rand::range(0, 4095));
      e->scale = uint16_t(127 + Rand::range(0, 63));
      effect_frame_list(e, fx2::param_u32(e, kWord) != 0 ? 5 : 10);
    }
    e->state[fx2::kState] = 1;
    return;
  }
  e->scale = uint16_t(e->scale + (ring ? 15 : 31));
  fade_ladder(e);
}

}  // namespace fx23
