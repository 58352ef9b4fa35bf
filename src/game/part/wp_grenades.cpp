// The type-2 character's grenade, its shell launcher and the launcher's shells.
#include "game/part/wp_grenades.h"

#include <cmath>

#include "class/c_draw2d_util.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_ranged_util.h"
#include "sdk/vu0_math.h"

using namespace wp_ranged;

namespace {

// Steps three kinds of part, one frame at a time: a grenade that waits in a hand, flies, bounces
// and blows up on a fuse, a launcher that owns a pool of shells, and the shells themselves. The
// launcher side loads, fires and sets off a shell by writing phase and clearing phase_entered in
// its work. The shell's own step then carries out what the new phase starts with, and its frame
// hook turns the resulting display and volumes values into model flags and hit volumes. Objects
// that depend on each other keep addresses and look them up again on each step, ending themselves
// when the lookup fails.
constexpr uint16_t kBlastArea = 0x803;
constexpr uint32_t kBlastLight = 3;
constexpr uint8_t kHitKindWeapon = 5, kHitKindBlast = 10, kHitKindPierce = 6;
// Bit of the owner's motion flags that marks the frame of the throw or shot. Both users test it
// together with the action code, so another action whose motion carries the same bit sets nothing
// off.
constexpr uint32_t kFireKey = 0x80000000;
constexpr uint32_t kOwnerStruck = 0x200;

float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0}; }

void radii(PartObject* p, uint32_t slot, float r) {
  if (slot >= p->hit_volume_count) return;
  HitVolume* v = p->hit_volumes[slot].get();
  v->start_radius = v->end_radius = r;
}

// Points at the model's live world matrix, not at a copy: follow_flight and shell_fly move the
// model by writing through it. Null without a model, so callers test it.
Mat4* joint0(GameObject* o) {
  Model* m = o->model.get();
  return m != nullptr ? model_world_matrix(m, 0) : nullptr;
}

// ---- The grenade (kind 0x25).

constexpr uint32_t kGrenadeWallMask = 0x10001300;
constexpr uint32_t kGrenadeFloorMask = 0x10000001, kFloorOnlyMask = 1;
constexpr uint8_t kRowThrow = 0x9f, kRowBlast = 0xa0, kRowAfterBlast = 0xa1;
constexpr uint8_t kThrowerHandState = 8, kCompanionHandState = 2;
// Steps counted from the grenade's making, each tested with greater-than: step 181 loads the blast
// row, step 184 the after-blast row and step 189 ends the part. The blast volume is thus on for 3
// steps and the after-blast volume for 5.
constexpr uint16_t kFuseBlast = 180, kFuseAfter = 183, kFuseEnd = 188;
constexpr uint32_t kMaxWallTests = 10;
constexpr uint8_t kMaxBounceSounds = 3;
// The second byte is 0 to leave room for the weapon number, shifted left by 8: weapon 0x24 would
// turn 0x1C000004 into 0x1C002404.
constexpr uint32_t kBounceSound = 0x1C000004, kBlastSound = 0x1D000004;
constexpr uint32_t kStruckSoundCompanion = 0x10000201, kStruckSound = 0x1000050F;
constexpr uint32_t kBlastCategory = 0x200, kBlastEffect = 0x2010010;
constexpr uint32_t kThrowerJoint = 12;
// Says what the hit volume does, which grenade_volumes turns into a radius: none, 30, 200 or 300.
// It is kept apart from state, which holds the movement, so the fuse can set off a grenade that is
// still in the hand.
enum Step : uint8_t { kHarmless, kImpact, kBlast, kAfterBlast };

// Columns: id, direction, damage, stun, reaction, hit-stop and three attribute bytes, hit sound,
// flags, second flags.
constexpr AttackRecord kGrenadeRows[] = {
    {kRowThrow, 5, 0, 0, 0, 0, 0, 0, 0, 0xffffffff, 0x68200, 0},
    {kRowBlast, 2, 600, 24, 30, 0, 0, 7, 2, 0xffffffff, 0x8000700, 0x880},
    {kRowAfterBlast, 5, 350, 20, 30, 0, 0, 0, 1, 0xffffffff, 0x8000600, 0x880},
    kAttackEnd,
};
constexpr AttackRecord kCompanionGrenadeRows[] = {
    {kRowThrow, 5, 0, 0, 0, 0, 0, 0, 0, 0xffffffff, 0x68200, 0},
    {kRowBlast, 2, 600, 20, 10, 0, 0, 8, 2, 0xffffffff, 0x8000700, 0x880},
    {kRowAfterBlast, 5, 200, 20, 10, 0, 0, 0, 1, 0xffffffff, 0x8000600, 0x880},
    kAttackEnd,
};

// The stored address is looked up again with the expected class and kind on each step. wp25_main
// ends the grenade when this gives null.
GameObject* thrower_of(PartObject* p) {
  return object_at(grenade_work(p)->thrower, p->owner_class, p->owner_kind);
}

// The volumes must go off here: wp25_main returns right after this call and doesn't reach
// grenade_volumes, which would otherwise clear them.
void grenade_end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

void bounce_sound(PartObject* p, GameObject* thrower, const Vec4& at) {
  sound_at(kBounceSound | uint32_t(owner_weapon(thrower)) << 8, p, at);
}

// One bounce off a wall, which sounds while the grenade is fast, at most three times.
bool grenade_bounce(PartObject* p, GameObject* thrower) {
  Vec4 hit{};
  if (!wall_bounce(p, kGrenadeWallMask, &hit)) return false;
  // The speed is read after wall_bounce has run. Only a bounce that sounds is counted, so slow
  // contacts don't use up the three.
  if (length(p->destination) >= 7 && grenade_work(p)->bounce_sounds < kMaxBounceSounds) {
    bounce_sound(p, thrower, hit);
    ++grenade_work(p)->bounce_sounds;
  }
  return true;
}

// Finds the floor under this step's move, sets the grenade 5 units off the surface along its
// normal and damps the velocity held in destination. It needs prev_position and position from the
// same step, as fly leaves them. Contacts add up over the whole flight: 1 to 3 bounce well, 4 to
// 10 hardly, and the 11th stops the grenade.
void grenade_floor(PartObject* p, GameObject* thrower) {
  Vec4 hit{}, n{};
  const Vec4 a{p->prev_position.x, p->prev_position.y - 5, p->prev_position.z, 1};
  const Vec4 b{p->position.x, p->position.y - 5, p->position.z, 1};
  if (!segment_hit(a, b, kGrenadeFloorMask, &hit, &n)) {
    // The path test can miss a floor that the grenade has already sunk below. A drop from 50 above
    // the present position to 5 below it then finds the surface, with the floor mask alone.
    const Vec4 top{p->position.x, p->position.y + 50, p->position.z, 1};
    if (!segment_hit(top, b, kFloorOnlyMask, &hit, &n)) return;
  }
  GrenadeWork* w = grenade_work(p);
  ++w->floor_contacts;
  const Vec4 up = normalized_or(n, Vec4{0, 1, 0, 0});
  p->position = Vec4{hit.x + 5 * up.x, hit.y + 5 * up.y, hit.z + 5 * up.z, 1.0f};
  Vec4& v = p->destination;
  // State 3 has no case of its own in wp25_main, so the grenade stays where it is while the fuse
  // runs on. follow_flight still follows fly in this step and brings the model to the final
  // position.
  if (w->floor_contacts > 10) {
    p->state = 3;
    return;
  }
  const bool early = w->floor_contacts <= 3;
  if (!early) p->sphere_flags |= 1;
  // Sideways speed falls to 0.6 of itself on each contact. A fall of -10 becomes a rise of 6 on
  // the first three contacts and of 2 on later ones. The new rise is added to the position at
  // once, which lifts the grenade off the surface before the next test.
  v.x *= 0.6f;
  v.z *= 0.6f;
  if (v.y < 0) v.y *= early ? -0.6f : -0.2f;
  p->position.y += v.y;
  if (early && length(v) >= 3) bounce_sound(p, thrower, hit);
}

// The model flies on its own copy of the bone's matrix, which follows the grenade.
void follow_flight(PartObject* p) {
  GrenadeWork* w = grenade_work(p);
  // Since release this matrix is the joint's parent, so the position goes here first; the copy
  // gives the joint's world matrix the same value in this step.
  w->hand.row[3] = p->position;
  if (Mat4* m = joint0(p)) Vu0CopyMatrix(*m, w->hand);
}

void yaw_of_flight(PartObject* p) {
  p->angles.y = int16_t(angle_of_points(0, 0, p->destination.x, p->destination.z));
}

// True while the thrower is still in the state it throws from. It is asked only before the throw,
// so an interrupted thrower loses the grenade in its hand but not one already in the air. Classes
// other than 0 and 1 need just the main routine.
bool in_hand_state(const GameObject* thrower) {
  if (thrower->routine != kRoutineMain) return false;
  if (thrower->class_id == 0) return thrower->state == kThrowerHandState;
  if (thrower->class_id == 1) return thrower->state == kCompanionHandState;
  return true;
}

// Cuts the model loose from the hand. The joint's present world matrix is saved in the work and
// made the joint's parent, with an identity local matrix, so that the model keeps its pose. The
// model holds the address of that matrix, so the part's work has to stay in place as long as the
// model uses it.
void release(PartObject* p, GameObject* thrower) {
  GrenadeWork* w = grenade_work(p);
  Vec4 vel{};
  if (const Mat4* m = part_world_frame(thrower)) {
    // With w 0 the frame only turns the throw and its translation drops out. Unturned it is (0, 6,
    // 16), about 17 units a step. As fly takes 1 from y before each move, the grenade rises by 5,
    // 4, 3, 2 and 1, which puts its peak 15 units above the release.
    Vu0ApplyMatrix(vel, *m, Vec4{0, 6, 16, 0});
  } else {
    vel = Vec4{0, 6, 16, 0};
  }
  vel.w = 0;
  p->destination = vel;
  Model* model = p->model.get();
  if (Mat4* m = joint0(p)) {
    Vu0CopyMatrix(w->hand, *m);
    ModelJoint* j = emu::to_ptr<ModelJoint>(model->joints);
    if (j != nullptr) {
      j[0].parent_matrix = emu::to_addr(&w->hand);
      Vu0IdentityMatrix(j[0].local);
    }
  }
  p->position = part_joint0_point(p);
  const Mat4* hand = part_joint_frame(thrower, kThrowerJoint);
  // The first wall test gets a previous position at the thrower's joint 12 instead of one at the
  // grenade, so both points must be set before grenade_bounce is called.
  p->prev_position = hand ? Vec4{hand->row[3].x, hand->row[3].y, hand->row[3].z, 1} : p->position;
  grenade_bounce(p, thrower);
  // This row has 0 damage and 0 stun: a direct hit just makes the grenade rebound, and the harm
  // comes from the rows that fuse loads.
  part_attack_load(p, &p->attack, part_table_copy(kGrenadeRows), kRowThrow);
  p->fixed_direction = 1;
  yaw_of_flight(p);
  p->state = 2;
  p->step = kImpact;
}

// The old position is saved before the move because grenade_floor tests the path between the two.
// Gravity comes first, so the move already uses this step's speed.
void fly(PartObject* p, GameObject* thrower) {
  p->destination.y -= 1;
  p->prev_position = p->position;
  p->position.x += p->destination.x;
  p->position.y += p->destination.y;
  p->position.z += p->destination.z;
  yaw_of_flight(p);
  // A bounce can leave the grenade against a second wall, as in a corner, so the test repeats
  // until nothing is hit. The cap keeps a narrow gap from holding the loop for ever.
  for (uint32_t i = 0; i < kMaxWallTests; ++i)
    if (!grenade_bounce(p, thrower)) break;
  grenade_floor(p, thrower);
}

// The fuse runs from the grenade's making; false once it has burnt out.
bool fuse(PartObject* p, GameObject* thrower) {
  const uint16_t t = ++p->fade;
  // sub_state lets each stage run once and in order, with at most one change in a step, so its
  // sound, effect and row load aren't repeated while the count goes on.
  if (p->sub_state == 0 && t > kFuseBlast) {
    if (in_area(kBlastArea)) light_flash_preset(kBlastLight, &p->position);
    fx15_spawn(kBlastCategory, kBlastEffect, &p->position, nullptr);
    sound_at(kBlastSound | uint32_t(owner_weapon(thrower)) << 8, p, p->position);
    part_attack_load(p, &p->attack, part_table_copy(kGrenadeRows), kRowBlast);
    p->fixed_direction = 0;
    p->step = kBlast;
    p->sub_state = 1;
  } else if (p->sub_state == 1 && t > kFuseAfter) {
    const AttackRecord* rows = thrower->class_id == 1 ? part_table_copy(kCompanionGrenadeRows)
                                                      : part_table_copy(kGrenadeRows);
    part_attack_load(p, &p->attack, rows, kRowAfterBlast);
    p->step = kAfterBlast;
    p->sub_state = 2;
  } else if (p->sub_state == 2 && t > kFuseEnd) {
    p->step = kHarmless;
    p->sub_state = 3;
  }
  if (p->sub_state != 3) return true;
  grenade_end(p);
  return false;
}

// All volumes go off first, so a step value without a case strikes nothing. As this runs after
// fuse, a new row and its volume take effect in the same step.
void grenade_volumes(PartObject* p, GameObject* thrower) {
  hit_volume_deactivate_all(p);
  switch (p->step) {
    case kImpact:
      if (p->hits_dealt == 0) {
        part_volume_set(p, 0, true);
        radii(p, 0, 30);
      } else {
        // Happens once per throw: step becomes kHarmless here, and the next value fuse gives it is
        // kBlast, so the sound and the rebound don't repeat while hits_dealt stays set.
        sound_at(thrower->class_id == 1 ? kStruckSoundCompanion : kStruckSound, p, p->position);
        p->destination.x *= -0.1f;
        p->destination.y *= -0.6f;
        p->destination.z *= 0.1f;
        p->step = kHarmless;
      }
      break;
    case kBlast:
      part_volume_set(p, 0, true);
      radii(p, 0, 200);
      break;
    case kAfterBlast:
      part_volume_set(p, 0, true);
      radii(p, 0, 300);
      break;
    default:
      break;
  }
}

void wp25_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  p->frame_hook = obj_code_register(part_volumes_follow);
  constexpr Vec4 kCentre{0, 0, 0, 1};
  // The radius of 20 is only a starting value; grenade_volumes writes its own each time it turns
  // the volume on.
  part_volume_setup(p, {0, 1, 1, kCentre, 20, kCentre, 20, kHitKindBlast}, part_joint_frame(p, 0));
  p->fade = 0;
  grenade_work(p)->floor_contacts = 0;
  grenade_work(p)->bounce_sounds = 0;
  p->routine = kRoutineMain;
  collision_spheres_clear(p);
  p->sphere_flags |= 1;
  Vec4 sphere{6, 5, 0, 1};
  collision_sphere_add(p, &sphere, nullptr, nullptr);
  if (Model* m = p->model.get()) {
    model_hide_group(m, 1);
    // The model keeps the address of the joint's translation, not a copy, so the centre of its
    // bounds moves with the joint.
    if (Mat4* j = joint0(p)) m->bound_centre = emu::to_addr(&j->row[3]);
    m->bound_radius = 7;
    m->flags |= kModelFlagViewTest;
  }
}

// A step moves the grenade by its state, then runs the fuse, then sets the volumes. The thrower is
// looked up first because all three use it.
void wp25_main(PartObject* p) {
  GameObject* thrower = thrower_of(p);
  if (thrower == nullptr || thrower->routine == kRoutinePassive) {
    grenade_end(p);
    return;
  }
  switch (p->state) {
    case 0: {
      if (!in_hand_state(thrower)) {
        grenade_end(p);
        return;
      }
      // Kept on the joint while held, so that a fuse that burns out in the hand blows up there.
      // The key below only sets state 1; the release itself comes on the next step.
      p->position = part_joint0_point(p);
      const MotionController* c = thrower->motion_links.motion_current.get();
      if (static_cast<const ActorObject*>(thrower)->action_code == kRowThrow && c != nullptr &&
          (part_motion_flags(c) & kFireKey))
        p->state = 1;
      break;
    }
    case 1:
      release(p, thrower);
      follow_flight(p);
      break;
    case 2:
      fly(p, thrower);
      follow_flight(p);
      break;
    default:
      break;
  }
  if (!fuse(p, thrower)) return;
  grenade_volumes(p, thrower);
}

// ---- The shells (kind 0x27).

constexpr uint32_t kShellWallMask = 0x10010001;
constexpr uint16_t kShellLife = 300;
constexpr uint8_t kRowShellBlast = 0x9a;
constexpr uint8_t kRowFired = 0x97, kRowPierceShot = 0x98, kRowLockedShot = 0x99;
constexpr int16_t kShellBlastFrames = 12;
constexpr uint32_t kShellSound = 0x1D002404;
constexpr uint32_t kShellEffect = 0x11, kShellWallEffect = 0x2020011;
constexpr uint8_t kKindLauncher = 0x2a, kKindShell = 0x27, kKindBody = 0x24;
constexpr Vec4 kMuzzle{0, 0.6176f, 57.3861f, 1};

// Columns as the grenade's.
constexpr AttackRecord kShellRows[] = {
    {kRowFired, 5, 0, 0, 0, 0, 0, 0, 2, 0xffffffff, 0x8008200, 0},
    {kRowShellBlast, 5, 600, 16, 30, 0, 0, 7, 2, 0xffffffff, 0x8000600, 0x880},
    {kRowPierceShot, 5, 500, 0, 1, 0, 0, 7, 3, 0xffffffff, 0x40a0, 0},
    {kRowLockedShot, 5, 1000, 0, 5, 0, 0, 7, 13, 0xffffffff, 0x2000402, 0x80},
    kAttackEnd,
};

// Turns display into two flags: 0 is hidden and frozen, 1 is shown, 2 is shown and frozen, 3 is
// hidden. Flight uses 2 because shell_fly writes the world matrix itself, while a loaded shell
// uses 1 so that it can follow the weapon.
void shell_display(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (p->routine != kRoutineMain) return;
  ShellWork* w = shell_work(p);
  if (Model* m = p->model.get()) {
    const bool frozen = w->display == 0 || w->display == 2;
    const bool hidden = w->display == 0 || w->display == 3;
    m->flags = frozen ? (m->flags | kModelFlagWorldFrozen) : (m->flags & ~kModelFlagWorldFrozen);
    p->flags = hidden ? uint16_t(p->flags & ~kObjVisible) : uint16_t(p->flags | kObjVisible);
  }
  hit_volume_deactivate_all(p);
  if (w->volumes == 1) part_volume_set(p, 0, true);
  if (w->volumes == 2) part_volume_set(p, 1, true);
  part_hit_volumes_update(p);
}

// With phase_entered at 0 the next wp27_main runs the idle entry, which moves display on from 0 to
// 3. flight_frames is kept, and wp2a_shell_to_fire still reads it.
void shell_idle(ShellWork* w) { w->phase = w->phase_entered = w->display = w->volumes = 0; }

void shell_fly(PartObject* p, ShellWork* w) {
  Mat4* m = joint0(p);
  if (m == nullptr) return;
  w->shell_vel.y -= 0.1f;
  const Vec4 from = m->row[3];
  m->row[3].x += w->shell_vel.x;
  m->row[3].y += w->shell_vel.y;
  m->row[3].z += w->shell_vel.z;
  Vec4 a = from, b = m->row[3];
  // The first segment reaches back beyond the move. Fired along the weapon's z axis, the shell has
  // gone from about 57 to 92 units ahead of the weapon's joint, so the segment covers about 12 to
  // 104 and finds a wall that the barrel already pokes through.
  if (w->flight_frames == 0) {
    const Vec4 z = normalized_or(m->row[2], Vec4{0, 0, 1, 0});
    const Vec4& at = m->row[3];
    a = Vec4{at.x - 80 * z.x, at.y - 80 * z.y, at.z - 80 * z.z, 1};
    b = Vec4{at.x + 12 * z.x, at.y + 12 * z.y, at.z + 12 * z.z, 1};
  }
  Vec4 hit{}, n{};
  if (segment_hit(a, b, kShellWallMask, &hit, &n)) {
    m->row[3] = Vec4{hit.x, hit.y, hit.z, 1};
    // phase_entered has to be cleared along with the phase, or shell_blast would skip its entry,
    // which loads the attack row and plays the effect. The blast begins on the next step.
    w->phase = 3;
    w->phase_entered = 0;
    w->wall_hit = 1;
  }
  p->position = m->row[3];
  if (++w->flight_frames > kShellLife) shell_idle(w);
}

// The entry sets a radius of 30 and a count of 12. Each later step lowers the count and widens the
// volume: 11 left gives 190 / 12 + 30, about 46, and 0 left gives 220. The step after that returns
// to phase 0, whose entry in wp27_main turns the volume off.
void shell_blast(PartObject* p, ShellWork* w) {
  if (w->phase_entered == 0) {
    w->phase_entered = 1;
    if (w->wall_hit == 0) {
      fx15_spawn(kBlastCategory, kShellEffect, &p->position, nullptr);
    } else {
      const Vec4 back = normalized_or(scaled(w->shell_vel, -1), Vec4{0, 1, 0, 0});
      fx15_spawn(kBlastCategory, kShellWallEffect, &p->position, &back);
    }
    part_attack_load(p, &p->attack, part_table_copy(kShellRows), kRowShellBlast);
    p->fade = uint16_t(kShellBlastFrames);
    w->blast_frames = kShellBlastFrames;
    radii(p, 1, 30);
    sound_at(kShellSound, p, p->position);
    p->fixed_direction = 0;
    if (in_area(kBlastArea)) light_flash_preset(kBlastLight, &p->position);
    w->display = 0;
    w->volumes = 2;
    return;
  }
  if (p->fade == 0) {
    w->phase = 0;
    w->phase_entered = 0;
    return;
  }
  --p->fade;
  const float grown = 1.0f - float(p->fade) / float(w->blast_frames);
  radii(p, 1, grown * 190 + 30);
}

void wp27_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  p->frame_hook = obj_code_register(shell_display);
  constexpr Vec4 kCentre{0, 0, 0, 1};
  const Mat4* frame = part_joint_frame(p, 0);
  // Slot 0 is the flight volume and slot 1 the blast's, in the order shell_display expects; only
  // slot 1 grows.
  part_volume_setup(p, {0, 1, 1, kCentre, 30, kCentre, 30, kHitKindBlast}, frame);
  part_volume_setup(p, {1, 1, 1, kCentre, 30, kCentre, 30, kHitKindBlast}, frame);
  p->routine = kRoutineMain;
  ShellWork* w = shell_work(p);
  shell_idle(w);
  w->wall_hit = 0;
}

void wp27_main(PartObject* p) {
  ShellWork* w = shell_work(p);
  if (object_at(w->launcher, 4, kKindLauncher) == nullptr) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  switch (w->phase) {
    case 0:
    case 1:
      if (w->phase_entered == 0) {
        w->phase_entered = 1;
        w->display = w->phase == 0 ? 3 : 1;
        w->volumes = 0;
      }
      break;
    case 2:
      if (w->phase_entered == 0) {
        w->phase_entered = 1;
        w->display = 2;
        w->volumes = 1;
      }
      shell_fly(p, w);
      break;
    default:
      shell_blast(p, w);
      break;
  }
}

// ---- The launcher (kind 0x2a).

PartObject* shell_at(GameObject* launcher, uint32_t i) {
  // The object is checked for validity and kind on each call, so a lost shell looks like an empty
  // slot and callers must test for null.
  GameObject* o = launcher->children[i].get();
  return o != nullptr && obj_is_valid(o) && o->kind == kKindShell ? static_cast<PartObject*>(o)
                                                                  : nullptr;
}

// Puts the shells back to idle, loaded or flying ones too. It also clears the launcher's own
// state, so wp2a_main must set state after this call.
void shells_reset(GameObject* launcher) {
  for (uint32_t i = 0; i < kLauncherShells; ++i) {
    if (PartObject* s = shell_at(launcher, i)) {
      ShellWork* w = shell_work(s);
      w->launcher = emu::to_addr(launcher);
      w->flight_frames = 0;
      w->spare = w->shot_action = 0;
      shell_idle(w);
    }
  }
  launcher->state = 0;
  launcher->fade = 0;
}

// -1 with a shell loaded already, -2 with none idle, else the first idle slot.
int32_t shell_to_load(GameObject* launcher) {
  // Two passes are needed, as a loaded shell in a later slot must win over an idle one in an
  // earlier slot.
  for (uint32_t i = 0; i < kLauncherShells; ++i)
    if (PartObject* s = shell_at(launcher, i); s && shell_work(s)->phase == 1) return -1;
  for (uint32_t i = 0; i < kLauncherShells; ++i)
    if (PartObject* s = shell_at(launcher, i); s && shell_work(s)->phase == 0) return int32_t(i);
  return -2;
}

// Where the shell flies: toward the owner's lock when it faces it (always for the locked shot),
// else along the weapon's z axis.
Vec4 shell_direction(GameObject* owner, const Mat4& weapon, const Vec4& from, uint8_t action) {
  const Vec4 z = normalized_or(weapon.row[2], Vec4{0, 0, 1, 0});
  const auto read = part_world().owner_lock_point;
  const Vec4* centre = read ? read(owner, false) : nullptr;
  if (centre == nullptr) return z;
  if (action != kRowLockedShot && obj_turn_step_to_point(owner, centre->x, centre->z, 768) != 0)
    return z;
  const Vec4 to =
      normalized_or(Vec4{centre->x - from.x, centre->y - from.y, centre->z - from.z, 0}, z);
  // Rejects a lock point behind the weapon: with z (0, 0, 1), a direction of (0.6, 0, -0.8) gives
  // -0.8, and the shell flies straight.
  if (action != kRowLockedShot && to.x * z.x + to.y * z.y + to.z * z.z <= 0) return z;
  return to;
}

// The lookups come before the first write, so a shot that can't be made leaves the shell as it
// was. The owner's action code doubles as the attack row's id, which is why wp2a_main lets only
// 0x97 to 0x99 through.
void shell_fire(GameObject* launcher, GameObject* owner, uint32_t slot) {
  PartObject* body = part_find(owner, kKindBody, 0);
  PartObject* s = shell_at(launcher, slot);
  if (body == nullptr || body->model.get() == nullptr || s == nullptr) return;
  const Mat4* weapon = part_joint_frame(body, 0);
  Mat4* m = joint0(s);
  if (weapon == nullptr || m == nullptr) return;
  ShellWork* w = shell_work(s);
  const uint8_t action = static_cast<const ActorObject*>(owner)->action_code;
  w->phase = 2;
  w->phase_entered = 0;
  w->flight_frames = 0;
  w->shot_action = action;
  part_attack_load(s, &s->attack, part_table_copy(kShellRows), action);
  if (s->hit_volume_count != 0)
    s->hit_volumes[0]->kind = action == kRowPierceShot ? kHitKindPierce : kHitKindWeapon;
  Vu0CopyMatrix(*m, *weapon);
  m->row[3] = apply_point(*weapon, kMuzzle.x, kMuzzle.y, kMuzzle.z);
  s->position = m->row[3];
  const Vec4 dir = shell_direction(owner, *weapon, m->row[3], action);
  w->shell_vel = scaled(dir, 35);
  s->fixed_direction = 1;
  s->angles.y = int16_t(angle_of_points(0, 0, w->shell_vel.x, w->shell_vel.z));
  fx07_dispatch_part(body, 5);
}

void wp2a_init(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjCameraTest;
  p->area_start_hook = obj_code_register(shells_reset);
  for (uint32_t i = 0; i < kLauncherShells; ++i)
    p->children[i] = part_spawn(owner, kKindShell, 0, 3, 6, kCreateBuildModel);
  // Must follow the spawns: it reaches the shells through children and gives them the launcher's
  // address, without which wp27_main ends them.
  shells_reset(p);
  p->routine = kRoutineMain;
}

void wp2a_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // Loads the first shell, trying on each step until the body and an idle shell are there.
  // sub_state then stops further attempts.
  if (p->sub_state == 0 && wp2a_attach_wp24(owner) == 1) p->sub_state = 1;
  if (stream_scene()) {
    if (p->state == 0) {
      shells_reset(p);
      p->state = 1;
    }
    return;
  }
  p->state = 0;
  if (owner_leaving(owner)) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  for (uint32_t i = 0; i < kLauncherShells; ++i) {
    PartObject* s = shell_at(p, i);
    // Only a flying shell is set off by a hit; the phase test keeps the blast's own hits from
    // starting it over.
    if (s == nullptr || s->hits_dealt == 0 || shell_work(s)->phase != 2) continue;
    ShellWork* w = shell_work(s);
    w->phase = 3;
    w->phase_entered = 0;
    w->wall_hit = 0;
    if (const auto mark = part_world().owner_action_flags_set) mark(owner, kOwnerStruck);
  }
  const uint8_t action = static_cast<const ActorObject*>(owner)->action_code;
  const MotionController* c = owner->motion_links.motion_current.get();
  if (action >= kRowFired && action <= kRowLockedShot && c != nullptr &&
      (part_motion_flags(c) & kFireKey))
    shell_fire(p, owner, wp2a_shell_to_fire(p));
  if (p->fade > 0) --p->fade;
}

}  // namespace

GameObject* wp25_spawn(GameObject* thrower) {
  constexpr uint8_t kHandBone = 20;
  PartObject* p = part_spawn(thrower, 0x25, 0, 255, 6, kCreateBuildModel);
  if (p == nullptr) return nullptr;
  wp25_thrower_set(p, thrower);
  if (Model* m = p->model.get(); m != nullptr && thrower->model.get() != nullptr)
    model_joint_attach_rotated(m, 0, thrower->model.get(), kHandBone, 7.56f, -3.459f, 0.02f, 0, 0,
                               0);
  return p;
}

void wp25_thrower_set(GameObject* grenade, GameObject* thrower) {
  // Other kinds lay out their extra work differently, so the kind is checked before the write.
  if (grenade == nullptr || grenade->kind != 0x25 || grenade->extra_work.get() == nullptr) return;
  grenade_work(grenade)->thrower = emu::to_addr(thrower);
}

int32_t wp2a_attach_wp24(GameObject* owner) {
  if (owner == nullptr) return 0;
  PartObject* body = part_find(owner, kKindBody, 0);
  PartObject* launcher = part_find(owner, kKindLauncher, 0);
  if (body == nullptr || launcher == nullptr) return 0;
  const int32_t slot = shell_to_load(launcher);
  if (slot < 0) return 0;
  // Not null, as shell_to_load has just found this slot through shell_at. The shell hangs at the
  // same muzzle point that shell_fire later starts it from.
  PartObject* s = shell_at(launcher, uint32_t(slot));
  if (Model* m = s->model.get(); m != nullptr && body->model.get() != nullptr)
    model_joint_attach(m, 0, body->model.get(), 0, kMuzzle.x, kMuzzle.y, kMuzzle.z);
  shell_work(s)->phase = 1;
  shell_work(s)->phase_entered = 0;
  return 1;
}

// With none loaded, a flying shell may be picked and fired afresh. Equal counts go to the lower
// slot, and slot 0 is the answer when no shell has flown.
uint32_t wp2a_shell_to_fire(GameObject* launcher) {
  uint32_t best = 0;
  uint16_t longest = 0;
  for (uint32_t i = 0; i < kLauncherShells; ++i) {
    PartObject* s = shell_at(launcher, i);
    if (s == nullptr) continue;
    if (shell_work(s)->phase == 1) return i;
    if (shell_work(s)->flight_frames > longest) {
      longest = shell_work(s)->flight_frames;
      best = i;
    }
  }
  return best;
}

void wp25_run(GameObject* o) { part_kind_step(o, wp25_init, wp25_main); }
void wp27_run(GameObject* o) { part_kind_step(o, wp27_init, wp27_main); }
void wp2a_run(GameObject* o) { part_kind_step(o, wp2a_init, wp2a_main); }
