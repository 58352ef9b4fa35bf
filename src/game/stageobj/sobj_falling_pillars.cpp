// The four pillars of the hatch room (class-5 kind 0xaa, numbers 0-3) that drop and bounce in
// the area's event: numbers 0 and 2 then break into flying pieces, numbers 1 and 3 tip over on
// their hinge joint and carry an item glow or a motion-lid container on their top.
#include <initializer_list>

#include "base/calc.h"
#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/stageobj/set_piece_kinds.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// Runs one pillar from set-up to its end. pillar_init picks the starting look and, for odd
// numbers, adds collision spheres and the carried object; pillar_main then steps a state machine
// driven by event flags and exact event-clock frames. Even numbers go from bouncing to
// pillar_break and then pillar_fly, odd ones from bouncing to a hinge swing. Speed and hinge angle
// live in SetPieceWork and the loose pieces in ShatterWork, both in the object's extra work, so
// they carry over from frame to frame.
constexpr uint32_t kFlagSeen = 488, kFlagFall = 3073, kFlagSnap = 3077, kFlagHidden = 3087;
constexpr uint32_t kFallFrame = 130, kBreakFrame = 290;
constexpr float kFloor = 499.0f, kFallAccel = -0.5f, kTipAccel = -0.06f, kBrakeAccel = 0.24f;
constexpr float kHingeDown = -1536.0f, kBrakeBelow = -1200.0f;
constexpr uint8_t kTipAfter = 3;
constexpr uint32_t kFirstPiece = 4;
constexpr uint8_t kGlowKind = 0x58, kLidKind = 0xe7;
constexpr float kGlowHeight = 80.0f, kLidHeight = 73.0f;
constexpr int16_t kFlightFrames = 180, kFadeStart = 128;

// kTipping and kBroken share the value 2, so a state of 2 has a meaning only together with tips().
// kAtRest matches no case in pillar_main and lands in default, where nothing moves.
enum : uint8_t { kStanding = 0, kFalling = 1, kTipping = 2, kBroken = 2, kAtRest = 255 };

struct PillarWork {
  ShatterWork shatter;
  SetPieceWork own;
};
static_assert(sizeof(PillarWork) == kFallingPillarWorkBytes);

PillarWork* work(GameObject* o) {
  const ObjectDescriptor* d = obj_descriptor_find(o->class_id, o->kind);
  // A block smaller than PillarWork is refused, because the cast below would let writes run past
  // its end.
  if (d == nullptr || d->extra_size < sizeof(PillarWork)) return nullptr;
  return reinterpret_cast<PillarWork*>(o->extra_work.get());
}
// The pillar's number for its flags and routine; a number past 3 is taken as 0.
uint32_t number_of(const GameObject* o) {
  if (o->number <= 3) return o->number;
  DbgReportOnce("falling pillar", __LINE__);
  return 0;
}
bool tips(uint32_t n) { return (n & 1u) != 0; }

ModelJoint* hinge(GameObject* o) {
  Model* m = o->model.get();
  return m != nullptr && m->joints != 0 && m->joint_count > 1 ? model_joint(m, 1) : nullptr;
}
// w.hinge keeps the fraction that the joint's int16 angle drops, so slow swings still add up. The
// joint's translation in row 3 is put back after the rotation is rebuilt, so the hinge point stays
// where it was.
void hinge_set(GameObject* o, SetPieceWork& w, float angle) {
  w.hinge = angle;
  if (ModelJoint* j = hinge(o)) {
    const Vec4 keep = j->local.row[3];
    j->angles[1] = int16_t(angle);
    calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
    j->local.row[3] = keep;
  }
}

// The carried object while it is still the one made and has not ended; null once it is not.
GameObject* carried(SetPieceWork& w) {
  GameObject* c = w.carried.get();
  if (c != nullptr && set_piece_same(c, w.carried_class, w.carried_kind) &&
      c->routine < kRoutineEnd)
    return c;
  // Dropping the reference makes the loss final: later calls find null and the pillar goes on
  // alone.
  w.carried = nullptr;
  return nullptr;
}
void carry(GameObject* o, SetPieceWork& w, uint8_t kind, uint32_t create_flags, float height,
           std::initializer_list<uint16_t> keys) {
  GameObject* c = obj_create({5, kind, 0, 1, 0, 0, create_flags});
  // Without the carried object the pillar still falls.
  if (c == nullptr) return;
  c->position = Vec4{o->position.x, o->position.y + height, o->position.z, 1.0f};
  auto* a = static_cast<ActorObject*>(c);
  int i = 0;
  // The index is not checked, so a key list must fit in trigger_keys.
  for (uint16_t k : keys) a->trigger_keys[i++] = k;
  w.carried = c;
  w.carried_class = 5;
  w.carried_kind = kind;
  w.carried_height = height;
}

void pillar_init(GameObject* o) {
  PillarWork* pw = work(o);
  if (pw == nullptr) {
    sobj_end(o);
    return;
  }
  SetPieceWork& w = pw->own;
  const uint32_t n = number_of(o);
  set_piece_init(o);
  const uint32_t parts = shatter_part_count(o);
  // Pillar 1 is the one that keeps part 2. Parts from 3 up stay hidden until pillar_break shows
  // them.
  if (n != 1) shatter_parts_hide(o, 2, 3);
  shatter_parts_hide(o, 3, parts);
  const bool seen = game_flag_test(kFlagSeen + n);
  if (!tips(n)) {
    if (seen) {
      shatter_parts_hide(o, 1, parts);
      o->position.y = kFloor;
      o->state = kAtRest;
    }
    return;
  }
  if (seen) {
    // The floor height must be set before carry() below, which takes the carried object's first
    // height from o->position.y.
    o->position.y = kFloor;
    hinge_set(o, w, kHingeDown);
    o->state = kAtRest;
  }
  Vec4 body{90.0f, 400.0f, 0.0f, 1.0f}, top{60.0f, 400.0f, 0.0f, 1.0f};
  const Vec4 offset{-100.0f, 0.0f, 90.0f, 1.0f};
  Model* m = o->model.get();
  collision_sphere_add(o, &body, nullptr, nullptr);
  collision_sphere_add(o, &top, m != nullptr ? model_world_matrix(m, 0) : nullptr, &offset);
  o->sphere_flags |= 0x46;
  if (n == 1) {
    carry(o, w, kGlowKind, 0, kGlowHeight, {2339, 0, 416, 1});
  } else {
    carry(o, w, kLidKind, kCreateBuildModel, kLidHeight, {1565, 3085, 352, 1});
    if (GameObject* lid = w.carried.get()) {
      // The yaw is copied once, here; pillar_main later updates only the height.
      lid->angles.y = o->angles.y;
      lid->sphere_flags |= 0x1;
    }
  }
}

void pillar_break(GameObject* o, PillarWork& pw) {
  ShatterWork& s = pw.shatter;
  s.timer0 = kFlightFrames;
  s.timer1 = kFadeStart;
  shatter_parts_hide(o, 0, 2);
  shatter_parts_show(o, 3, shatter_part_count(o));
  Model* m = o->model.get();
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = kFirstPiece; j <= n; ++j) {
    const Vec4 at = set_piece_turned_rest(o, j);
    shatter_joint_free(m, j, at);
    ShatterPiece& p = s.pieces[j - 1];
    // Speed grows with the distance from the pillar's origin, so the pieces spread outward: 100
    // units away gives 5 per frame.
    p.velocity[0] = (at.x - o->position.x) * 0.05f;
    p.velocity[1] = (at.y - o->position.y) * 0.05f;
    p.velocity[2] = (at.z - o->position.z) * 0.05f;
    p.accel[0] = p.accel[2] = 0.0f;
    // Fifteen additions of this cancel the starting vertical speed at any height. A piece 300
    // above the origin starts at 15 with an acceleration of -1.
    p.accel[1] = -p.velocity[1] / 15.0f;
    shatter_spins(p, 16, 15, 2);
    p.bounces = 3;
    p.pause = 0;
  }
  o->state = kBroken;
}
void pillar_fly(GameObject* o, ShatterWork& s) {
  if (s.timer0 <= 0) {
    sobj_end(o);
    return;
  }
  --s.timer0;
  // The fade starts when timer0 reaches 128 and takes timer1 from 128 to 0 in steps of 2, which is
  // 65 frames. It then stops at -2, and the pieces stay at alpha 0 until timer0 runs out.
  if (s.timer0 <= kFadeStart && s.timer1 >= 0) {
    shatter_parts_alpha(o, 3, shatter_part_count(o), s.timer1);
    s.timer1 = int16_t(s.timer1 - 2);
  }
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = kFirstPiece; j <= n; ++j) {
    ShatterPiece& p = s.pieces[j - 1];
    // A piece that has landed three times is left lying while the timers go on.
    if (p.bounces == 0) continue;
    shatter_fly(o, j, p);
    float floor = 0.0f;
    if (shatter_floor_above(o, j, p, &floor)) {
      shatter_land(o, j, p, floor, 0.5f);
      --p.bounces;
    }
    shatter_wall(p);
  }
}

void pillar_main(GameObject* o) {
  PillarWork* pw = work(o);
  if (pw == nullptr) return;
  SetPieceWork& w = pw->own;
  const uint32_t n = number_of(o);
  switch (o->state) {
    case kStanding:
      // The clock is compared for equality, so the flag must already be set on frame 130 itself.
      if (game_flag_test(kFlagFall + n) && stage_obj_event_clock() == kFallFrame) {
        w.accel = kFallAccel;
        o->state = kFalling;
      }
      break;
    case kFalling:
      o->position.y += w.vy;
      w.vy += w.accel;
      if (o->position.y < kFloor) {
        o->position.y = kFloor;
        // A quarter of the landing speed comes back upward: -20 becomes 5.
        w.vy = -w.vy / 4.0f;
        if (++w.bounces >= kTipAfter && tips(n)) {
          // vy is kept on purpose of the swing: the third bounce's upward speed becomes the first
          // hinge speed, which kTipAccel then turns negative.
          w.accel = kTipAccel;
          o->state = kTipping;
        }
      }
      if (!tips(n) && stage_obj_event_clock() == kBreakFrame) pillar_break(o, *pw);
      break;
    default:
      if (!tips(n)) {
        if (o->state == kBroken) pillar_fly(o, pw->shatter);
      } else if (o->state == kTipping) {
        // The hinge swings with vy; once past the brake angle vy is turned back, and the tip is
        // over when vy has turned positive under the brake.
        hinge_set(o, w, w.hinge + w.vy);
        w.vy += w.accel;
        // From rest, -0.06 per frame builds about -12 by the angle -1200, and the brake of 0.24
        // uses that up over about 300 more. The swing so ends near -1500, close to kHingeDown.
        if (w.hinge < kBrakeBelow) w.accel = kBrakeAccel;
        if (w.accel > 0.0f && w.vy > 0.0f) o->state = kAtRest;
      }
      break;
  }
  if (o->routine != kRoutineMain || !tips(n)) return;
  // Tested after the switch, so it overrides any state, and before the carried object is moved, so
  // that follows in the same frame.
  if (game_flag_test(kFlagSnap + n)) {
    o->position.y = kFloor;
    hinge_set(o, w, kHingeDown);
    o->state = kAtRest;
  }
  // Only the height follows the pillar; the hinge swing does not move the carried object.
  if (GameObject* c = carried(w)) c->position.y = o->position.y + w.carried_height;
  if (n == 1) sobj_model_flag(o, kModelFlagHidden, game_flag_test(kFlagHidden));
}

}  // namespace

void sobj5_aa_run(GameObject* o) { sobj_kind_run(o, pillar_init, pillar_main); }
