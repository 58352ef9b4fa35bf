// Kind 0xa5: the object em32 throws at its target. It flies straight, lands on a floor it
// grazes, stops at a wall with a clank and sparks, ends where it strikes, and lasts 301 frames.
#include "game/part/wpa5.h"

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wpa_internal.h"
#include "game/part/wpa_parts.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kKind = 0xa5;
constexpr uint32_t kThrowJoint = 23;
constexpr float kSpeed = 24.0f;
constexpr uint32_t kFlightRow = 8;
constexpr float kProbeAbove = 30.0f, kProbeBelow = -100.0f, kLandingHeight = 20.0f;
// The segment test's classes: floors and the third list, whose polygons are the walls it stops at.
constexpr uint32_t kSegmentClasses = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint32_t kSoundWall = 0x28000102, kSoundStrike = 0x27000102;
constexpr uint16_t kLifeFrames = 301;

constexpr wpa::Volume kBody{1, 1, {0, 0, 0, 1}, 15.0f, {0, 0, 0, 1}, 15.0f};

// The record's velocity word.
Vec4& velocity(PartObject* p) { return p->destination; }

Vec4 joint0_point(const GameObject* o) {
  const Mat4* m = wpa::joint_frame(o, 0);
  return m != nullptr ? Vec4{m->row[3].x, m->row[3].y, m->row[3].z, 1.0f} : o->position;
}

void init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  wpa::volume_setup(p, wpa::joint_frame(p, 0), kBody);
  if (Model* m = p->model.get()) {
    // The model gets the address of joint 0's translation row, not a copy, so the bound's centre
    // moves with the object without further updates.
    if (const Mat4* j0 = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j0->row[3]);
    m->flags |= kModelFlagAlwaysClip;
  }
  p->attack_table = wpa::table(wpa::Table::Em32Arm);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

void sound(PartObject* p, uint32_t id) {
  const Vec4 at = joint0_point(p);
  se_request(id, int32_t(emu::to_addr(p)), &at, 0, 0, 0, 0);
}

void end(PartObject* p) {
  part_go_routine(p, kRoutineEnd);
  hit_volume_deactivate_all(p);
}

// Moves the object by its fixed velocity, then tests the floor, the walls, its own hits and its
// age, in that order. A wall is handled after a landing and overrides the routine the landing
// chose; it also comes before a hit, so a frame with both gives only the wall's sound and sparks.
void fly(PartObject* p) {
  if (p->state == 0) {
    p->state = 1;
    // Switched on once at the first step and left on; there is no motion of a thrower to open and
    // close a window in flight.
    if (p->hit_volume_count != 0) p->hit_volumes[0]->active = 1;
  }
  const Vec4& v = velocity(p);
  p->position.x += v.x;
  p->position.y += v.y;
  p->position.z += v.z;
  bool wall = false;
  Vec4 hit{}, normal{};
  if (CollisionWorld* world = collision_world()) {
    CollisionBody* body = &world->probe;
    collision_probe_set_vertical(body, kProbeAbove, kProbeBelow, &p->position);
    float floor = 0.0f;
    Vec4 plane{};
    // Landing skips the fade's first state: the object fades from where it stands.
    if (collision_probe_floor(body, world, &floor, &plane) == 1 &&
        p->position.y <= floor + kLandingHeight)
      p->routine = uint8_t(p->routine + 1);
    collision_probe_set_start(body, p->prev_position);
    collision_probe_set_end(body, p->position);
    // The mask goes in with both classes and comes back with the class that was met. Floors are
    // included so that a floor polygon lying before a wall is not reported as a wall.
    uint32_t mask = kSegmentClasses;
    wall = collision_segment_test(body, world, &hit, &normal, &mask) != 0 &&
           mask == kCollisionMaskThird;
  }
  if (wall) {
    part_go_routine(p, kRoutineEnd);
    sound(p, kSoundWall);
    fx00_spawn_sparks_dir(hit, normal);
  } else if (p->hits_dealt != 0) {
    sound(p, kSoundStrike);
    end(p);
  }
  // The fade word serves as the flight's frame counter. The test uses the value before the
  // increment: counting from 0, steps 1 to 301 see 0 to 300, and the next one sees 301 and ends
  // the flight.
  const uint16_t frames = p->fade;
  p->fade = uint16_t(frames + 1);
  if (frames >= kLifeFrames) {
    end(p);
    p->flags &= uint16_t(~kObjVisible);
  }
}

void main_step(PartObject* p) {
  // The record is loaded before the flight step, so row 8 is in place when that step first
  // activates the volume.
  if (const AttackRecord* t = wpa::table(wpa::Table::Em32Arm))
    part_attack_load(p, &p->attack, t, kFlightRow);
  fly(p);
}

}  // namespace

void wpa5_run(GameObject* part) { part_kind_step(part, init, main_step); }

// Places the part at the throwing hand, aims it once and fixes its velocity. Nothing steers it
// later, so a target that moves after the throw can be missed.
void wpa5_spawn(GameObject* thrower) {
  PartObject* p = part_spawn(thrower, kKind, 0, 0, 0, kCreateBuildModel);
  if (p == nullptr) return;
  p->angles.y = thrower->angles.y;
  const Mat4* hand = wpa::joint_frame(thrower, kThrowJoint);
  p->position = hand != nullptr ? Vec4{hand->row[3].x, hand->row[3].y, hand->row[3].z, 1.0f}
                                : thrower->position;
  // Equal positions keep the first wall segment from starting at some older point; it begins at
  // the hand.
  p->prev_position = p->position;
  const GameObject* target =
      thrower->class_id != 4 ? static_cast<const ActorObject*>(thrower)->target.get() : nullptr;
  const Mat4* aim = wpa::joint_frame(target, 0);
  if (aim != nullptr) {
    const Vec4 d{aim->row[3].x - p->position.x, aim->row[3].y - p->position.y,
                 aim->row[3].z - p->position.z, 0.0f};
    // Both angles come packed in one word, x in the low half and y in the high half: 0x04000100
    // gives x 0x100 and y 0x400.
    const uint32_t angles = calc_vec_to_angles(d);
    p->angles.x = int16_t(angles & 0xffff);
    p->angles.y = int16_t(angles >> 16);
  } else {
    // The caller gives its thrower a target before the throw; without one it flies straight
    // ahead at the thrower's heading.
    DbgReportOnce("game\\part\\wpa5", __LINE__);
  }
  Mat4 turn;
  calc_rot_matrix_xyz(turn, p->angles);
  // Turns a forward vector of length 24 into the flight direction. Its w of 0 keeps the matrix's
  // translation out of the velocity.
  Vu0ApplyMatrix(velocity(p), turn, Vec4{0.0f, 0.0f, kSpeed, 0.0f});
}
