// The stage-7 machinery besides the piston room: the solid props (0x9b, 0xab), the swing arms
// (0xac, 0xd5), the motion doors (0xad), the wheel (0xae), the prop the piston event shows and
// hides (0xcf), the circling objects (0xd1, 0xd2), the shuttling blocks (0xd3) and the turning
// props (0xd4).
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "class/c_vram.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"
#include "game/stageobj/machinery7_kinds.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/set_piece_kinds.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// These props are driven mostly by shared game flags: an init routine checks whether the event has
// already happened and, if so, starts the prop in its final state or ends it, and the main routine
// plays the event a frame at a time. SwingWork serves the arms, the doors and the shuttling
// blocks, which use different fields of it. Angles count 4096 to a turn, and the arms integrate
// theirs as an unwrapped float. Snap flags let a waiting or moving arm or door jump straight to
// its end.
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint32_t kFlagRoomSeen = 455, kFlagArmSeen = 479, kFlagRoomRuns = 483,
                   kFlagDoorsSeen = 514;
constexpr int32_t kTurn = 4096;

bool flag(uint32_t n) { return game_flag_test(n); }
template <typename W>
W* work(GameObject* o) {
  return reinterpret_cast<W*>(o->extra_work.get());
}
uint16_t key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }
void show_part(GameObject* o, uint32_t p, bool shown) { npc_part_show(o->model.get(), p, shown); }
// Null for no model, no joints or an index past the end, so callers test the result instead of the
// count.
ModelJoint* joint(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  return m != nullptr && m->joints != 0 && j < m->joint_count ? model_joint(m, j) : nullptr;
}

// ---- 0x9b and 0xab: the solid props ----

constexpr uint16_t kSceneArea = 0xa05;

void solid_init(GameObject* o) {
  set_piece_init(o);
  Vec4 size{50.0f, 200.0f, 0.0f, 1.0f};
  collision_sphere_add(o, &size, nullptr, nullptr);
  // 0x46 is kSphereNoPush and kSphereSolid together; the hidden solid below clears the first.
  o->sphere_flags |= 0x46;
}
void hidden_solid_init(GameObject* o) {
  set_piece_init(o);
  Vec4 size{120.0f, 110.0f, 120.0f, 1.0f};
  const Vec4 offset{0.0f, -30.0f, 0.0f, 1.0f};
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}
void hidden_solid_main(GameObject* o) {
  if (g_AreaState.area != kSceneArea) return;
  sobj_model_flag(o, kModelFlagHidden, (state_word_a() & kSAEventRuns) != 0);
}

// ---- 0xac and 0xd5: the swing arms ----
// The arm's x angle is integrated from its speed; it overshoots its rest angle and swings back.

enum : uint8_t { kArmWaiting, kArmHolding, kArmOut, kArmBack, kArmDone };

void arm_pose(GameObject* o, SwingWork* w) {
  // The mask wraps the running angle: -910 becomes 3186. Floor rounds downward on both sides of 0,
  // where a plain cast would give 0 for everything between -1 and 1.
  o->angles.x = int16_t(int32_t(std::floor(w->angle)) & 0xfff);
}
void arm_settle(GameObject* o, SwingWork* w, float angle) {
  w->angle = angle;
  w->speed = 0.0f;
  arm_pose(o, w);
  o->sub_state = kArmDone;
}
// The wait for the event: the persistent flag with the event's start flag show the arm's part,
// then it holds 60 frames before it swings.
void arm_wait(GameObject* o, SwingWork* w, uint32_t seen, uint32_t start, uint32_t part) {
  if (o->sub_state == kArmWaiting) {
    if (flag(seen) && flag(start)) {
      show_part(o, part, true);
      w->timer0 = 60;
      o->sub_state = kArmHolding;
    }
  } else if (--w->timer0 <= 0) {
    o->sub_state = kArmOut;
  }
}
float clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
void arm_move(SwingWork* w, float lo, float hi) {
  w->speed = clamp(w->speed + w->accel, lo, hi);
  w->angle += w->speed;
}

// One arm's event: the flags it waits for, its part, the limits of its two swings, its turn
// point and its rest angle (unwrapped: number 1 of 0xac swings below 0 to -910, that is 3186).
struct ArmRow {
  uint32_t seen, start, snap;
  uint32_t part;
  float out_accel, out_limit, back_accel, back_limit;
  float rest;
};
constexpr ArmRow kArm0{kFlagArmSeen, 3072, 3077, 2, 0.1f, 8.0f, -0.6f, -2.0f, 910.0f};
constexpr ArmRow kArm1{kFlagDoorsSeen, 3074, 3082, 1, -0.1f, -8.0f, 0.6f, 2.0f, -910.0f};

void arm_init(GameObject* o) {
  set_piece_init(o);
  sobj_model_flag(o, kModelFlagWorldFrozen, true);
  SwingWork* w = work<SwingWork>(o);
  if (w == nullptr || o->number > 1) return;
  const ArmRow& r = o->number == 0 ? kArm0 : kArm1;
  // With the event already seen the arm starts at rest, and its part is left as set_piece_init
  // made it.
  if (flag(r.seen)) {
    arm_settle(o, w, r.rest);
    return;
  }
  show_part(o, r.part, false);
  w->speed = 0.0f;
  w->accel = r.out_accel;
}
void arm_main(GameObject* o) {
  SwingWork* w = work<SwingWork>(o);
  if (w == nullptr || o->number > 1 || o->sub_state == kArmDone) return;
  const ArmRow& r = o->number == 0 ? kArm0 : kArm1;
  const bool up = r.out_accel > 0.0f;  // swings toward larger angles first
  switch (o->sub_state) {
    case kArmWaiting:
    case kArmHolding:
      arm_wait(o, w, r.seen, r.start, r.part);
      break;
    case kArmOut:
      arm_move(w, up ? -r.out_limit : r.out_limit, up ? r.out_limit : -r.out_limit);
      // Arm 0 from angle 0: the speed reaches 8 after 80 frames at about 324, and 910 is passed 74
      // frames later at about 916.
      if (up ? w->angle >= r.rest : w->angle <= r.rest) {
        w->accel = r.back_accel;
        o->sub_state = kArmBack;
      }
      break;
    case kArmBack:
      // The outgoing side keeps its limit of 8, so the speed won on the way out is braked by 0.6 a
      // frame; arm 0 climbs to about 965 before it returns at no more than 2 a frame.
      arm_move(w, up ? r.back_limit : -8.0f, up ? 8.0f : r.back_limit);
      if (up ? w->angle <= r.rest : w->angle >= r.rest) {
        arm_settle(o, w, r.rest);
        return;
      }
      break;
    default:
      break;
  }
  arm_pose(o, w);
  // Tested in the waiting states too, so it can cut the wait short; hence the part is shown here
  // as well.
  if (flag(r.snap)) {
    show_part(o, r.part, true);
    arm_settle(o, w, r.rest);
  }
}

constexpr uint32_t kFlagLowerStart = 3074, kFlagLowerSnap = 3082;
// 910 is where the arm starts, not where it ends: it swings down past 0 and turns below 4000 -
// 4096 = -96.
constexpr float kLowerRest = 910.0f, kLowerTurn = 4000.0f - kTurn;

void lower_init(GameObject* o) {
  set_piece_init(o);
  sobj_model_flag(o, kModelFlagWorldFrozen, true);
  SwingWork* w = work<SwingWork>(o);
  if (w == nullptr) return;
  if (o->number == 0 && flag(kFlagDoorsSeen)) {
    arm_settle(o, w, 0.0f);
    return;
  }
  show_part(o, 1, false);
  w->accel = -0.1f;
  w->angle = kLowerRest;
  arm_pose(o, w);
  // Only number 0 swings; the others stay posed at 910 with part 1 hidden.
  if (o->number != 0) o->sub_state = kArmDone;
}
void lower_main(GameObject* o) {
  SwingWork* w = work<SwingWork>(o);
  if (w == nullptr || o->sub_state == kArmDone) return;
  switch (o->sub_state) {
    case kArmWaiting:
    case kArmHolding:
      arm_wait(o, w, kFlagDoorsSeen, kFlagLowerStart, 1);
      break;
    case kArmOut:
      arm_move(w, -8.0f, 8.0f);
      if (w->angle < kLowerTurn) {
        w->accel = 0.6f;
        o->sub_state = kArmBack;
      }
      break;
    case kArmBack:
      arm_move(w, -8.0f, 2.0f);
      // The window is 10 wide and the upward speed at most 2, so the rising arm cannot step over
      // it.
      if (w->angle >= 0.0f && w->angle <= 10.0f) {
        arm_settle(o, w, 0.0f);
        return;
      }
      break;
    default:
      break;
  }
  arm_pose(o, w);
  if (flag(kFlagLowerSnap)) arm_settle(o, w, 0.0f);
}

// ---- 0xad: the motion doors ----

constexpr uint32_t kDoorStart[9] = {3073, 3074, 3075, 3075, 3076, 3077, 3078, 3079, 3080};
constexpr int32_t kDoorSpeed = 256;
constexpr uint32_t kDoorTextureArea = 1, kDoorTextureSet = 13;
constexpr int32_t kDoorTextureOffset = -8;
enum : uint8_t { kDoorWaiting, kDoorHolding, kDoorMoving, kDoorDone };

// Only a controller of kind 1 is cast to the layered type; anything else gives null, and the
// caller skips its motion calls.
MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}
// Doors 0-2 follow flag 479 and snap on 3077; doors 3-8 follow 514, snap on 3082 and have their
// texture source set.
bool later_doors(const GameObject* o) { return o->number >= 3; }
void door_end(GameObject* o) {
  if (MotionControllerLayers* l = layers(o)) {
    // Positions carry 8 fraction bits, so end frame 20 is set as 5120.
    motion_set_position(l, motion_get_end_frame(l, 0) << 8, 0);
    motion_set_speed(l, 0, 0);
  }
  o->state = kDoorDone;
}
void door_init(GameObject* o) {
  set_piece_init(o);
  sobj_bind_motion(o);
  if (MotionController* c = o->motion_links.motion_current.get()) {
    motion_ops(c).start(c, c->motion_bank[0], motion_code(0), 0);
    // Starting the motion and then setting its speed to 0 holds the door until its flag comes. The
    // door_end below must follow this, since it moves the position to the end.
    if (MotionControllerLayers* l = layers(o)) motion_set_speed(l, 0, 0);
  }
  if (later_doors(o)) {
    TextureRecord* t = vram_find_texture(kDoorTextureArea, kDoorTextureSet);
    if (Model* m = o->model.get(); m != nullptr && t != nullptr)
      model_set_texture_source(m, t, uint32_t(kDoorTextureOffset));
  }
  if (flag(later_doors(o) ? kFlagDoorsSeen : kFlagArmSeen)) door_end(o);
}
void door_main(GameObject* o) {
  SwingWork* w = work<SwingWork>(o);
  if (w == nullptr || o->number > 8) return;
  if (o->countdown != 0) --o->countdown;
  switch (o->state) {
    case kDoorWaiting:
      if (flag(kDoorStart[o->number])) o->state = kDoorHolding;
      break;
    case kDoorHolding:
      if (w->timer0 > 0) --w->timer0;
      if (w->timer0 == 0) {
        if (MotionControllerLayers* l = layers(o)) motion_set_speed(l, kDoorSpeed, 0);
        o->state = kDoorMoving;
      }
      break;
    default:
      break;
  }
  // kDoorMoving has no case above: the door leaves that state only by this flag.
  if (o->state != kDoorDone && flag(later_doors(o) ? 3082 : 3077)) door_end(o);
}

// ---- 0xae: the wheel ----

void wheel_main(GameObject* o) {
  if (ModelJoint* j = joint(o, 1)) {
    // 10 of 4096 a frame is a full turn in about 410 frames; the mask keeps the angle in 0-4095.
    j->angles[1] = int16_t((j->angles[1] + 10) & 0xfff);
    const Vec4 keep = j->local.row[3];
    calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
    j->local.row[3] = keep;
  }
}
void wheel_init(GameObject* o) {
  set_piece_init(o);
  if (ModelJoint* j = joint(o, 1)) j->angles[1] = 0;
}

// ---- 0xcf: the prop the piston event shows and hides ----

enum : uint8_t { kPropWaiting, kPropHidden, kPropDone };

void shown_init(GameObject* o) {
  if (o->number == 0 && flag(kFlagRoomSeen)) {
    sobj_end(o);
    return;
  }
  set_piece_init(o);
  if (o->number != 1) return;
  // Number 1 is shown if 483 is set, else hidden if 455 is. In that hidden case the state stays
  // kPropWaiting, so it takes 3073, or 3074 and then 3072, to show it.
  if (flag(kFlagRoomRuns))
    o->state = kPropDone;
  else if (flag(kFlagRoomSeen))
    sobj_model_flag(o, kModelFlagHidden, true);
}
void shown_main(GameObject* o) {
  if (o->number == 0) {
    if (flag(3076) || flag(3073)) sobj_end(o);
    return;
  }
  if (o->number != 1 || o->state == kPropDone) return;
  if (flag(3073) || (o->state == kPropHidden && flag(3072))) {
    sobj_model_flag(o, kModelFlagHidden, false);
    o->state = kPropDone;
  } else if (o->state == kPropWaiting && flag(3074)) {
    sobj_model_flag(o, kModelFlagHidden, true);
    o->state = kPropHidden;
  }
}

// ---- 0xd1 and 0xd2: the circling objects ----
// A straight run of key 3 + 1 frames, then a half circle of 512 frames; every second half
// circle ends at the start yaw, and there the object is put back on its start point so that
// rounding never lets the track drift.

constexpr uint16_t kCircleArea = 0x715;
constexpr float kCircleStep = 3.0f;
// 512 frames of 4 make 2048, half a turn; at 3 units a frame the circle's radius is about 489.
constexpr int16_t kHalfCircle = 512, kCircleTurn = 4;

void circler_init(GameObject* o) {
  CirclerWork* w = work<CirclerWork>(o);
  if ((g_AreaState.area == kCircleArea && flag(kFlagDoorsSeen)) || w == nullptr) {
    o->routine = kRoutineEnd;
    return;
  }
  set_piece_init(o);
  // Key 2 is a percentage: 150 gives a scale of 1.5, while 0 and kNoFlag mean full size.
  const uint16_t size = key(o, 2) == 0 || key(o, 2) == kNoFlag ? 100 : key(o, 2);
  const float s = float(size) / 100.0f;
  o->scale = Vec4{s, s, s, 1.0f};
  w->start = o->position;
  w->start_yaw = o->angles.y;
  w->timer0 = w->timer1 = 0;
  sobj_bind_motion(o);
  if (MotionController* c = o->motion_links.motion_current.get())
    motion_ops(c).start(c, c->motion_bank[0], motion_code(0), 0);
}
void circler_main(GameObject* o) {
  CirclerWork* w = work<CirclerWork>(o);
  if (w == nullptr) return;
  o->position.x += kCircleStep * calc_sin(o->angles.y);
  o->position.z += kCircleStep * calc_cos(o->angles.y);
  // A key of 50 gives 51 straight frames, timer 0 to 50. The key is read as signed, so 0xffff
  // skips the run.
  if (w->timer0 <= int16_t(key(o, 3))) {
    ++w->timer0;
    return;
  }
  o->angles.y = int16_t(o->angles.y + (key(o, 1) != 0 ? kCircleTurn : -kCircleTurn));
  if (++w->timer1 < kHalfCircle) return;
  w->timer0 = w->timer1 = 0;
  // The yaw is not wrapped as it turns, so after a whole circle it differs by 4096 and must be
  // masked; after the first half it is off by 2048 and the position stays.
  if ((o->angles.y & 0xfff) == (w->start_yaw & 0xfff)) {
    o->position.x = w->start.x;
    o->position.z = w->start.z;
  }
}

// ---- 0xd3: the shuttling blocks ----

constexpr float kShuttleLow = 1305.0f, kShuttleHigh = 1505.0f;
constexpr uint32_t kShuttleSound = 0xd305, kShuttleSoundPlain = 0x100d305;

// The number's low bits pick the variant: 0 is even and fast, 1 odd and fast, 2 even and slow, 3
// odd and slow.
bool odd(const GameObject* o) { return (o->number & 1) != 0; }
bool slow(const GameObject* o) { return (o->number & 2) != 0; }
void shuttle_init(GameObject* o) {
  set_piece_init(o);
  SwingWork* w = work<SwingWork>(o);
  if (w == nullptr) return;
  w->speed = slow(o) ? 2.5f : 5.0f;
  if (odd(o)) {
    w->speed = -w->speed;
    o->angles.z = 2048;
  }
}
void shuttle_main(GameObject* o) {
  SwingWork* w = work<SwingWork>(o);
  if (w == nullptr) return;
  if (slow(o) ? !flag(kFlagRoomRuns) : flag(kFlagRoomSeen)) return;
  // The inner limits lie one step short of 1405, where the two sides meet: a fast even block at
  // 1410 steps down to 1405, is then below its limit and turns. A slow one does the same from
  // 1407.5.
  const float lo = odd(o) ? kShuttleLow : (slow(o) ? 1407.5f : 1410.0f);
  const float hi = odd(o) ? (slow(o) ? 1402.5f : 1400.0f) : kShuttleHigh;
  float& y = o->position.y;
  // Only a block moving further out turns, so one that starts outside comes back in.
  if (y > hi && w->speed > 0.0f) {
    w->speed = -w->speed;
    if (odd(o)) shatter_sound(o, key(o, 0) != 0 ? kShuttleSound : kShuttleSoundPlain);
  } else if (y < lo && w->speed < 0.0f) {
    w->speed = -w->speed;
  }
  y += w->speed;
}

// ---- 0xd4: the turning props ----

void turner_main(GameObject* o) {
  // Number 1 makes a turn in 512 frames while 483 is set, number 0 in 256 until 455 is. When the
  // int16_t wraps, the pose does not jump, since 65536 is a whole number of turns.
  if (o->number == 1 && flag(kFlagRoomRuns))
    o->angles.x = int16_t(o->angles.x - 8);
  else if (o->number == 0 && !flag(kFlagRoomSeen))
    o->angles.x = int16_t(o->angles.x - 16);
}
void plain_init(GameObject* o) { set_piece_init(o); }

}  // namespace

void sobj5_9b_run(GameObject* o) { sobj_kind_run(o, solid_init, nullptr); }
void sobj5_ab_run(GameObject* o) { sobj_kind_run(o, hidden_solid_init, hidden_solid_main); }
void sobj5_ac_run(GameObject* o) { sobj_kind_run(o, arm_init, arm_main); }
void sobj5_ad_run(GameObject* o) { sobj_kind_run(o, door_init, door_main); }
void sobj5_ae_run(GameObject* o) { sobj_kind_run(o, wheel_init, wheel_main); }
void sobj5_cf_run(GameObject* o) { sobj_kind_run(o, shown_init, shown_main); }
void sobj5_d1_run(GameObject* o) { sobj_kind_run(o, circler_init, circler_main); }
void sobj5_d3_run(GameObject* o) { sobj_kind_run(o, shuttle_init, shuttle_main); }
void sobj5_d4_run(GameObject* o) { sobj_kind_run(o, plain_init, turner_main); }
void sobj5_d5_run(GameObject* o) { sobj_kind_run(o, lower_init, lower_main); }
