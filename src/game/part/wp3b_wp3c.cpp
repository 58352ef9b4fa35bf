// The companion's thrown object and the hero's ground dome.
#include "game/part/wp3b_wp3c.h"

#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/fx14.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_ranged_util.h"
#include "sdk/vu0_math.h"

using namespace wp_ranged;

namespace {

// ---- The thrown object (kind 0x3b).

constexpr uint8_t kThrownKind = 0x3b;
constexpr uint32_t kThrownWallMask = 0x10001301, kFloorMask = 1;
constexpr uint32_t kMaxWallTests = 10;
constexpr float kGravity = -0.18f;
// The counter is compared before it is raised: starting from 0, the test first holds on the 422nd
// flying step.
constexpr uint16_t kFlightFrames = 420;
constexpr int16_t kRestingContacts = 10;
constexpr uint32_t kStrikeSound = 0x14000501, kFloorSound = 0x16000501;
constexpr uint32_t kThrowJoint = 16;
constexpr uint8_t kHitKindWeapon = 5;
enum ThrowState : uint8_t { kToLaunch, kFlying, kAtRest };

constexpr AttackRecord kThrownRows[] = {{0, 5, 0, 1, 3, 6, 6, 0, 0, 0, 0, 0}, kAttackEnd};

struct LaunchSpeed {
  float up, forward;
};
// The size must stay four, because the launch picks an entry with the low two bits of a random
// number.
constexpr LaunchSpeed kLaunchSpeeds[4] = {{8, 10}, {4, 15}, {6, 20}, {8, 8}};

// Tests the path of the last step, lowered by 5, against the floor, so a fast fall can't skip
// through it and the object sits 5 above the surface. The first three contacts damp hard, the next
// seven damp the slide less but the bounce more, and the eleventh brings it to rest. A first
// contact at velocity (0, -5, 10) leaves (0, 2, 4).
void thrown_floor(PartObject* p) {
  ThrownWork* w = thrown_work(p);
  Vec4 hit{}, n{};
  const Vec4 a{p->prev_position.x, p->prev_position.y - 5, p->prev_position.z, 1};
  const Vec4 b{p->position.x, p->position.y - 5, p->position.z, 1};
  if (!segment_hit(a, b, kFloorMask, &hit, &n)) return;
  p->position.y = hit.y + 5;
  // Only the first contact is heard; later bounces are silent.
  if (w->floor_contacts == 0) sound_at(kFloorSound, p, p->position);
  ++w->floor_contacts;
  Vec4& v = p->destination;
  if (w->floor_contacts > kRestingContacts) {
    p->state = kAtRest;
  } else if (w->floor_contacts <= 3) {
    v.x *= 0.4f;
    v.z *= 0.4f;
    v.y *= -0.4f;
  } else {
    v.x *= 0.6f;
    v.z *= 0.6f;
    v.y *= -0.2f;
  }
  p->position.y += v.y;
}

void wp3b_init(PartObject* p) {
  GameObject* owner = p->owner.get();
  if (owner != nullptr && (owner->routine == kRoutineEnd || owner->routine == kRoutineFree)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  ThrownWork* w = thrown_work(p);
  p->flags |= kObjVisible | kObjCameraTest;
  calc_rot_matrix_y(w->throw_frame, p->angles.y);
  constexpr Vec4 kCentre{0, 0, 0, 1};
  // Both ends lie at the centre, which makes a sphere of radius 13. It moves because wp3b_main
  // rewrites the translation row of throw_frame.
  part_volume_setup(p, {0, 1, 1, kCentre, 13, kCentre, 13, kHitKindWeapon}, &w->throw_frame);
  p->attack_table = part_table_copy(kThrownRows);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
  p->state = kToLaunch;
}

void wp3b_main(PartObject* p) {
  // While part_key is non-zero nothing below runs, so the object neither moves nor strikes and a
  // pending launch waits.
  if (p->part_key != 0) return;
  ThrownWork* w = thrown_work(p);
  if (p->state == kToLaunch) {
    p->state = kFlying;
    p->sub_state = 0;
    p->fade = 0;
    w->floor_contacts = 0;
    calc_rot_matrix_y(w->throw_frame, p->angles.y);
    // The local launch speed is turned by the yaw into world axes. From here on destination holds
    // the velocity and second_vector.y the change in height speed per step.
    Vu0ApplyMatrix(p->destination, w->throw_frame, w->throw_vel_local);
    p->destination.w = 0;
    p->second_vector.y = kGravity;
  }
  if (p->state == kFlying) {
    p->position.x += p->destination.x;
    p->position.y += p->destination.y;
    p->position.z += p->destination.z;
    p->destination.y += p->second_vector.y;
    Vec4 hit{};
    // One bounce can lead into another wall, as in a corner, so the test repeats until nothing is
    // hit; the cap keeps a tight gap from looping forever.
    for (uint32_t i = 0; i < kMaxWallTests; ++i)
      if (!wall_bounce(p, kThrownWallMask, &hit)) break;
    // A launch skips the floor test for three steps, giving the object time to leave the ground
    // before contacts count.
    if (w->floor_delay > 0)
      --w->floor_delay;
    else
      thrown_floor(p);
    if (p->fade++ > kFlightFrames) p->state = kAtRest;
    // The volume is live until the first hit. struck is set further down, so the volume goes off
    // on the following step.
    part_volume_set(p, 0, w->struck == 0);
  } else {
    part_volume_set(p, 0, false);
  }
  if (p->hits_dealt != 0) {
    w->struck = 1;
    sound_at(kStrikeSound, p, part_joint0_point(p));
  }
  w->throw_frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1};
  part_attack_load(p, &p->attack, p->attack_table.get(), 0);
}

// ---- The ground dome (kind 0x3c).

constexpr uint8_t kDomeRow = 0x3f;
constexpr uint32_t kDomeHitAttr = 0x10200;
constexpr uint32_t kDomeSound = 0x1D00050F;
constexpr uint8_t kHitKindDome = 10;
constexpr uint8_t kUpdateDelay = 6;
constexpr uint16_t kSpreadFrames = 7, kRiseLife = 24, kFadeFrames = 12;
constexpr int16_t kRiseFrames = 15;
constexpr float kRadiusStep = 25, kRadiusFull = 200, kReachBeyond = 100;
constexpr float kHeightStep = 15, kHeightFull = 240;
enum DomeState : uint8_t { kSpreading, kRising, kFading };

constexpr AttackRecord kDomeRows[] = {
    {kDomeRow, 2, 1500, 8, 60, 0, 3, 8, 2, 0xffffffff, 0x18800601, 0x80}, kAttackEnd};

void dome_radii(PartObject* p, float r) {
  if (p->hit_volume_count == 0) return;
  HitVolume* v = p->hit_volumes[0].get();
  v->start_radius = v->end_radius = r;
}

// The dome starts under a joint of the caster, 17 for kind 0 and 16 for the rest. Without that
// joint it uses the caster's position, and without a caster its own; the height is then taken from
// the floor.
void wp3c_init(PartObject* p) {
  DomeWork* w = dome_work(p);
  p->flags |= kObjVisible | kObjCameraTest;
  Vu0IdentityMatrix(w->dome_frame);
  GameObject* caster = emu::to_ptr<GameObject>(w->dome_caster);
  Vec4 at = p->position;
  if (caster != nullptr) {
    const Mat4* j = part_joint_frame(caster, caster->kind != 0 ? 16 : 17);
    at = j ? Vec4{j->row[3].x, j->row[3].y, j->row[3].z, 1} : caster->position;
  }
  at.y = obj_floor_height(at, nullptr, at.y);
  at.w = 1;
  p->position = at;
  w->dome_frame.row[3] = at;
  p->fade = 1;
  w->dome_radius = kRadiusStep;
  w->dome_height = 30;
  // The first six main calls leave the volume without an update. The seventh is also the one that
  // sets the full radius, so the first update sees 200 + 100 = 300.
  w->update_delay = kUpdateDelay;
  part_volume_setup(
      p, {0, 2, 1, Vec4{0, 0, 0, 1}, 125, Vec4{0, w->dome_height, 0, 1}, 125, kHitKindDome, 0},
      &w->dome_frame);
  // Key and mask are both 1, so the window opens at once with no motion behind it.
  part_hit_window(p, 1, 1, part_table_copy(kDomeRows), kDomeRow);
  w->ring_angle = uint16_t(fx14_spawn_weapon(at, 0, w->dome_radius));
  sound_at(kDomeSound, p, at);
  part_go_routine(p, kRoutineMain);
}

// Three phases share the fade counter: 7 calls of spreading, 24 of rising and 12 of fading, 43 in
// all.
void wp3c_main(PartObject* p) {
  DomeWork* w = dome_work(p);
  switch (p->state) {
    case kSpreading:
      if (++p->fade > kSpreadFrames) {
        w->dome_radius = kRadiusFull;
        p->fade = kRiseLife;
        w->rise_frames = 0;
        p->state = kRising;
        p->sub_state = 0;
      } else {
        // Init leaves the counter at 1 with radius 25, so the first call here gives 2 * 25 = 50
        // and the sixth 175; the seventh goes to the full 200.
        w->dome_radius = float(p->fade) * kRadiusStep;
      }
      dome_radii(p, w->dome_radius + kReachBeyond);
      break;
    case kRising:
      if (p->sub_state == 0) {
        if (++w->rise_frames > kRiseFrames) {
          w->dome_height = kHeightFull;
          p->sub_state = 1;
        } else {
          // Climbs 15 a call up to 225, and the sixteenth call sets 240 and stops the climb. The
          // remaining eight rising calls hold that height.
          w->dome_height = float(w->rise_frames) * kHeightStep;
        }
        if (p->hit_volume_count != 0) p->hit_volumes[0]->local_end.y = w->dome_height;
      }
      if (--p->fade == 0) {
        p->fade = kFadeFrames;
        p->state = kFading;
      }
      break;
    default:
      if (p->fade == 0 || --p->fade == 0) {
        part_go_routine(p, kRoutineEnd);
        return;
      }
      break;
  }
  if (w->update_delay > 0)
    --w->update_delay;
  else
    part_hit_volumes_update(p);
  if (p->state < kFading)
    w->ring_angle = uint16_t(fx14_spawn_weapon(p->position, w->ring_angle, w->dome_radius));
}

}  // namespace

GameObject* wp3b_spawn(GameObject* owner) {
  if (owner == nullptr) return nullptr;
  PartObject* p = part_spawn(owner, kThrownKind, 0, 0, 0, kCreateBuildModel);
  if (p == nullptr) return nullptr;
  ThrownWork* w = thrown_work(p);
  p->position = part_joint0_point(owner);
  if (const Mat4* j = part_joint_frame(owner, kThrowJoint))
    p->position = Vec4{j->row[3].x, j->row[3].y, j->row[3].z, 1};
  p->angles = owner->angles;
  // A default throw for an object that wp3b_launch is not called on.
  w->throw_vel_local = Vec4{0, 3, 8, 1};
  w->floor_delay = 0;
  return p;
}

void wp3b_launch(GameObject* part, int32_t yaw) {
  if (part == nullptr || part->kind != kThrownKind) return;
  ThrownWork* w = thrown_work(part);
  // Only asks for the launch; wp3b_main works out the world velocity on its next step. wp3b_init
  // leaves the speed alone, so launching before init has run also works.
  part->state = kToLaunch;
  part->angles.y = int16_t(yaw);
  part->fade = 0;
  w->floor_contacts = 0;
  calc_rot_matrix_y(w->throw_frame, yaw);
  const LaunchSpeed& s = kLaunchSpeeds[rand_int32() & 3];
  w->throw_vel_local = Vec4{0, s.up, s.forward, 1};
  w->floor_delay = 3;
}

void wp3c_spawn(GameObject* player) {
  if (player == nullptr) return;
  PartObject* p = part_spawn(player, 0x3c, 0, 255, 7, 0);
  if (p == nullptr) return;
  p->hit_attr = kDomeHitAttr;
  // The caster is recorded after the spawn, and wp3c_init reads it from the extra work when it
  // first runs.
  dome_work(p)->dome_caster = emu::to_addr(player);
}

void wp3b_run(GameObject* o) { part_kind_step(o, wp3b_init, wp3b_main); }
void wp3c_run(GameObject* o) { part_kind_step(o, wp3c_init, wp3c_main); }
