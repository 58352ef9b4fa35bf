// Kinds 0xb0, 0xb5, 0xb6 and 0xb7: strike volumes on the joints of em04, em05 and em0b that
// open with their owner's motion windows, and 0xb4, em05's held weapon.
#include <array>

#include "class/c_jbody.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpb_parts.h"
#include "game/sound/sound_services.h"

namespace {

// Strike volumes are hung on joints of an owner's model and open while that owner's motion flags
// hold the window bit of the part. In the four joint kinds, init picks the joint and main checks
// the owner before it hands flags, table and attack row to part_hit_window. The held weapon
// differs: its volume lies on its own joint, the shared part_routine_main is its main step, and
// its run function watches the rigid body after that step.
constexpr uint8_t kHit = 2;
// Three separate bits, 31, 27 and 30. The two windows differ by one hex digit in length, so they
// are easily misread as the same value; a pair of arms or claws uses one each and can therefore
// strike at different times within one motion.
constexpr uint32_t kWindowA = 0x80000000, kWindowB = 0x8000000, kTrailWindow = 0x40000000;
constexpr uint8_t kEm10 = 0x10;
constexpr uint32_t kBodyMotion = 89, kBodyRow = 7;

// The first number is a key and not a position: the keys jump from 7 to 128 and from 136 to 160.
// Keys 128 to 135 pair with 0 to 7, with the same second number and a higher third one, as in 110
// for row 0 and 140 for row 128.
constexpr AttackRecord kEm04Claw[] = {
    {0, 7, 110, 7, 10, 4, 4, 2, 0, 0x1a000402, 0, 0},
    {1, 5, 120, 6, 10, 5, 5, 3, 0, 0x1a000402, 0, 0},
    {2, 6, 160, 8, 10, 3, 3, 3, 1, 0x1a000402, 0x8, 0},
    {3, 2, 140, 6, 10, 3, 3, 3, 0, 0x1a000402, 0, 0},
    {4, 8, 160, 10, 10, 4, 5, 3, 1, 0x1a000402, 0x8, 0},
    {5, 7, 150, 12, 10, 4, 5, 4, 1, 0x1a000402, 0, 0},
    {6, 3, 160, 12, 10, 3, 4, 4, 2, 0x1a000402, 0x8, 0},
    {7, 7, 110, 6, 10, 2, 3, 2, 0, 0x1a000402, 0, 0},
    {128, 7, 140, 10, 10, 4, 4, 3, 1, 0x1a000402, 0, 0},
    {129, 5, 160, 9, 10, 5, 5, 4, 1, 0x1a000402, 0, 0},
    {130, 6, 200, 11, 10, 3, 3, 4, 1, 0x1a000402, 0x8, 0},
    {131, 2, 180, 9, 10, 3, 3, 4, 1, 0x1a000402, 0x8, 0},
    {132, 8, 200, 13, 10, 4, 5, 4, 1, 0x1a000402, 0x8, 0},
    {133, 7, 190, 15, 10, 4, 5, 5, 1, 0x1a000402, 0x8, 0},
    {134, 3, 200, 15, 10, 3, 4, 5, 2, 0x1a000402, 0x8, 0},
    {135, 7, 150, 9, 10, 2, 3, 3, 1, 0x1a000402, 0, 0},
    {136, 2, 230, 15, 10, 4, 5, 4, 16, 0x1a000402, 0x8, 0},
    {160, 7, 130, 9, 10, 4, 4, 3, 0, 0x1a000402, 0, 0},
    {161, 6, 160, 8, 10, 4, 4, 5, 16, 0x1a000402, 0x8, 0},
    kAttackEnd,
};
constexpr AttackRecord kEm05Weapon[] = {
    {0, 8, 130, 10, 10, 5, 6, 3, 1, 0x22000502, 0x8, 0},
    {1, 8, 100, 8, 10, 4, 5, 2, 0, 0x23000502, 0, 0},
    {2, 5, 110, 10, 10, 5, 5, 2, 1, 0x23000502, 0, 0},
    {3, 6, 90, 6, 10, 3, 4, 1, 0, 0x23000502, 0, 0},
    {4, 2, 100, 12, 10, 4, 4, 1, 1, 0x23000502, 0, 0},
    {32, 8, 140, 10, 10, 6, 6, 3, 1, 0x22000502, 0x8, 0},
    {33, 8, 110, 8, 10, 4, 4, 2, 0, 0x23000502, 0, 0},
    {34, 5, 120, 10, 10, 5, 5, 2, 1, 0x23000502, 0, 0},
    {35, 6, 110, 6, 10, 4, 4, 1, 0, 0x23000502, 0, 0},
    {36, 2, 120, 12, 10, 5, 5, 2, 1, 0x23000502, 0, 0},
    {38, 8, 170, 10, 10, 6, 6, 4, 1, 0x22000502, 0x8, 0},
    kAttackEnd,
};
// Key 37 is the one that kEm05Weapon leaves out between 36 and 38.
constexpr AttackRecord kWpB5[] = {
    {37, 5, 70, 10, 10, 6, 6, 3, 1, 0x17000502, 0x1008, 0x10},
    kAttackEnd,
};
// em0b's strikes; under kind 0x10 row 5 hits one step lighter.
constexpr AttackRecord kEm0bStrike[] = {
    {0, 8, 260, 14, 10, 5, 5, 4, 4, 0x1f001002, 0x8, 0},
    {1, 6, 210, 9, 10, 4, 4, 3, 1, 0x1f001002, 0x8, 0},
    {2, 4, 220, 12, 10, 4, 4, 3, 1, 0x1f001002, 0x8, 0},
    {3, 6, 190, 8, 10, 4, 4, 3, 1, 0x1f001002, 0x8, 0},
    {4, 4, 190, 8, 10, 4, 4, 3, 1, 0x1f001002, 0x8, 0},
    {5, 2, 220, 16, 10, 6, 6, 4, 16, 0x1f001002, 0x10, 0},
    {7, 8, 220, 16, 10, 6, 6, 5, 4, 0x20001002, 0x10, 0x10},
    kAttackEnd,
};
// Built at compile time from the common rows, so a change there reaches both tables. The index 5
// is a position in the array; it meets key 5 because the keys run without a gap up to there, while
// key 7 already sits at position 6.
constexpr auto kEm10Strike = [] {
  std::array<AttackRecord, std::size(kEm0bStrike)> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kEm0bStrike[i];
  t[5].param18 = 3;
  return t;
}();

// Picks the table by the kind of the owner at each call. The changed table is a std::array, so it
// goes through part_console_copy with its size in bytes, end row included.
const AttackRecord* strike_table(const PartObject* p) {
  if (p->owner_kind == kEm10)
    return emu::to_ptr<AttackRecord>(part_console_copy(kEm10Strike.data(), sizeof kEm10Strike));
  return part_table_copy(kEm0bStrike);
}

constexpr Vec4 kClawTrailA[2] = {{-16, 0, 0, 1}, {-76, 0, 0, 1}};
constexpr Vec4 kClawTrailB[2] = {{16, 0, 0, 1}, {76, 0, 0, 1}};
constexpr Vec4 kWeaponTrail[2] = {{0, 0, -12, 1}, {0, 0, 62, 1}};
constexpr uint8_t kClawAnchorA = 0x9d, kClawAnchorB = 0x9f;

constexpr uint32_t kClawJoint[2] = {29, 31};
constexpr PartVolume kClaw[2][2] = {
    {{0, 3, 1, {10, 0, 5, 1}, 20, {-55, 0, 5, 1}, 20, kHit, 1},
     {1, 1, 1, {0, 0, -30, 1}, 15, {0, 0, -30, 1}, 15, kHit, 1}},
    {{0, 3, 1, {-10, 0, 0, 1}, 20, {55, 0, 0, 1}, 20, kHit, 1},
     {1, 1, 1, {0, 0, -30, 1}, 15, {0, 0, -30, 1}, 15, kHit, 1}},
};
constexpr PartVolume kJointStrike{0, 1, 1, {0, 0, 0, 1}, 20, {0, 0, 0, 1}, 20, kHit, 2};
constexpr uint32_t kArmJoint[2] = {15, 20};
constexpr PartVolume kArm{0, 3, 1, {0, 20, 0, 1}, 25, {0, -80, 10, 1}, 25, kHit, 2};
constexpr PartVolume kBody{0, 3, 1, {0, 30, 100, 1}, 35, {0, 0, -40, 1}, 35, kHit, 2};
constexpr PartVolume kWeapon{0, 4, 2, {0, 0, -12, 1}, 12, {0, 0, 62, 1}, 12, kHit, 1};
constexpr uint8_t kWeaponBone = 19;
constexpr Vec4 kWeaponOffset{-11.9f, -1.6f, 22.3f, 1.0f};
constexpr int16_t kWeaponTurn = 4004;
constexpr uint32_t kWeaponLands = 0x9000502;

// Taking the points as a reference to an array keeps sizeof at both of them; a pointer parameter
// would give the size of a pointer. The flag starts at 0, so the trail is off until a later step
// turns it on, and the points are in place before the effect is spawned.
void trail(PartObject* p, const Vec4 (&tip)[2], uint8_t anchor) {
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(tip, sizeof tip));
  fx07_spawn_part_trails(p, 0, 1, anchor);
}

void volumes_follow(GameObject* o) { part_hit_volumes_update(static_cast<PartObject*>(o)); }

// The owner while it is listed; a part whose owner ends fades, but this frame's step still runs.
GameObject* owner_checked(PartObject* p) {
  GameObject* owner = part_owner_listed(p);
  if (owner == nullptr || wpen::ending(owner)) part_go_routine(p, kRoutineEnd);
  // An ending owner is still returned, so the caller finishes this frame although the part is
  // already on its end routine. A part that owns itself, or whose owner is of class 4, gets null
  // without being ended: its main step then does without an owner.
  return owner != nullptr && owner != p && owner->class_id != 4 ? owner : nullptr;
}
uint32_t owner_keys(const GameObject* owner) {
  return part_motion_flags(owner->motion_links.motion_current.get());
}

void wpb0_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // Both tables have two entries, so a key of 2 or more gets no volume and no trail. Such a part
  // still reaches its main routine.
  if (p->part_key < 2) {
    const Mat4* frame = part_joint_frame(p->owner.get(), kClawJoint[p->part_key]);
    for (const PartVolume& v : kClaw[p->part_key]) part_volume_setup(p, v, frame);
    if (p->part_key == 0)
      trail(p, kClawTrailA, kClawAnchorA);
    else
      trail(p, kClawTrailB, kClawAnchorB);
  }
  p->routine = kRoutineMain;
  p->frame_hook = obj_code_register(volumes_follow);
}
void wpb0_main(PartObject* p) {
  GameObject* owner = owner_checked(p);
  if (owner == nullptr) return;
  const uint32_t keys = owner_keys(owner);
  part_hit_window(p, keys, p->part_key == 0 ? kWindowA : kWindowB, part_table_copy(kEm04Claw),
                  part_owner_attack_row(owner));
  // The trail has its own bit and is set apart from the hit window, so the claw can leave a trail
  // in frames where it does not strike.
  p->effect_flag = (keys & kTrailWindow) ? 1 : 0;
}

void wpb5_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  part_volume_setup(p, kJointStrike, part_joint_frame(p->owner.get(), 4));
  p->routine = kRoutineMain;
}
void wpb5_main(PartObject* p) {
  if (GameObject* owner = owner_checked(p))
    part_hit_window(p, owner_keys(owner), kWindowA, part_table_copy(kWpB5),
                    part_owner_attack_row(owner));
  // No frame hook is registered for this kind, so the volume is brought up to date here. It stands
  // outside the owner test and runs even in a frame without a usable owner.
  hit_volume_update(p);
}

void wpb6_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // The key picks the joint, 15 or 20, while both arms share one volume shape. The same key picks
  // the window bit in the main step.
  if (p->part_key < 2)
    part_volume_setup(p, kArm, part_joint_frame(p->owner.get(), kArmJoint[p->part_key]));
  p->routine = kRoutineMain;
  p->frame_hook = obj_code_register(volumes_follow);
}
void wpb6_main(PartObject* p) {
  GameObject* owner = owner_checked(p);
  if (owner == nullptr) return;
  part_hit_window(p, owner_keys(owner), p->part_key == 0 ? kWindowA : kWindowB, strike_table(p),
                  part_owner_attack_row(owner));
}

void wpb7_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  part_volume_setup(p, kBody, part_joint_frame(p->owner.get(), 9));
  p->routine = kRoutineMain;
}
void wpb7_main(PartObject* p) {
  GameObject* owner = owner_checked(p);
  const MotionController* c = owner != nullptr ? owner->motion_links.motion_current.get() : nullptr;
  // The strike belongs to a single motion, so the row is fixed and the owner's attack row is not
  // asked. In other motions, or with no motion at all, the volumes are shut each frame, which also
  // closes a window left open when the motion was cut short.
  if (c != nullptr && motion_get_current_motion(c) == kBodyMotion)
    part_hit_window(p, part_motion_flags(c), kWindowA, strike_table(p), kBodyRow);
  else
    hit_volume_deactivate_all(p);
  hit_volume_update(p);
}

void wpb4_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  GameObject* owner = p->owner.get();
  Model* om = owner != nullptr && owner != p ? owner->model.get() : nullptr;
  MotionController* c = om != nullptr ? owner->motion_links.motion.get() : nullptr;
  // The weapon is hung on the bone only when the owner, both models and the motion controller are
  // there. The volume, trail and table below are set up in either case.
  if (c != nullptr && p->model.get() != nullptr)
    motion_attach_to_bone(c, p->model.get(), om->joint_count, 0, om, kWeaponBone, kWeaponOffset.x,
                          kWeaponOffset.y, kWeaponOffset.z, 0, kWeaponTurn, 0);
  // The frame is joint 0 of the weapon itself and not a joint of the owner, so the volume stays
  // with the weapon however it is moved.
  part_volume_setup(p, kWeapon, part_joint_frame(p, 0));
  trail(p, kWeaponTrail, 0);
  p->routine = kRoutineMain;
  p->attack_table = part_table_copy(kEm05Weapon);
  p->frame_hook = obj_code_register(volumes_follow);
}

}  // namespace

void wpb0_run(GameObject* part) { part_kind_step(part, wpb0_init, wpb0_main); }
void wpb5_run(GameObject* part) { part_kind_step(part, wpb5_init, wpb5_main); }
void wpb6_run(GameObject* part) { part_kind_step(part, wpb6_init, wpb6_main); }
void wpb7_run(GameObject* part) { part_kind_step(part, wpb7_init, wpb7_main); }

void wpb4_run(GameObject* part) {
  part_kind_step(part, wpb4_init, part_routine_main);
  auto* p = static_cast<PartObject*>(part);
  // Tested after the step, so a part that has just left its main routine is not followed any
  // further. A weapon without joint bodies stops here too.
  if (p->routine != kRoutineMain || p->joint_bodies.addr == 0) return;
  // Once lost, the weapon falls as a rigid body: each touch of the ground sounds, and it fades
  // when it lies still.
  JointBodySet* set = obj_joint_bodies(p);
  // While the body is inactive the weapon is still held, and neither the ground sound nor the end
  // applies.
  if (jbody_is_active(set, 0) == 0) return;
  Vec4 at{};
  if (jbody_get_contact(set, 0, &at) != 0)
    se_request(kWeaponLands, int32_t(emu::to_addr(p)), &at, 0, 0, 0, 0);
  // Comes after the contact test, so a touch in the very frame the weapon comes to rest is still
  // heard.
  if (jbody_is_resting(set, 0) != 0) part_go_routine(p, kRoutineEnd);
}
