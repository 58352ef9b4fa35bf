// The type-2 character's guns: the shots that fly from the gun's record, the weapon bodies held in
// the hand, the held weapon of weapon 32 and the gun that aims and arms the shots.
#include "game/part/wp_guns.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_draw2d_util.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/menu/challenge.h"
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

// Flies a gun's shots and swings the weapons held in the hand. A gun makes its shot parts once and
// reuses them: on the owner's firing key, fire fills a shot's work with start, step and attack row
// and marks it active, and the shot's own step then moves it, weakens it and tests it against
// walls. The gun settles its shots' hits before it fires again, and its fade field is a timer that
// they share. Held weapons go another way: they follow their owner and open a hit window from its
// motion keys.
constexpr uint8_t kKindGun = 0x21, kKindShot = 0x22;
constexpr uint8_t kHitKindWeapon = 5, kHitKindShot = 10, kHitKindPierce = 6;
constexpr uint16_t kHeldFlags = kObjVisible | kObjCameraTest;
constexpr uint32_t kAttackMask = 0x80000000;
constexpr uint16_t kGunArea = 0x803;

// ---- Shots.

constexpr uint32_t kShotWallMask = 0x10010001;
constexpr uint16_t kShotMaxAge = 480;
constexpr uint16_t kWallSoundPause = 8;
constexpr int32_t kDamageFloor = 8, kStunFloor = 1;
constexpr uint32_t kRuleCSound = 0x12002604;
constexpr uint32_t kRuleCFlag = 0x8000;

enum class Decay : uint8_t { kNone, kA, kB, kC };
struct ShotForm {
  float muzzle_offset;  // along the frame's z axis, where the first frame's segment starts
  Decay decay;
  uint32_t light;  // preset of the wall flash in the gun area, 0 none
};
// The key is the shot's number, which wp21_init takes from the owner's weapon. Labels are
// hexadecimal here and decimal in gun_of: 0x17 is 23, 0x20 is 32, 0x23 is 35 and 0x26 is 38. A
// weapon without a case gets no decay and no wall flash.
ShotForm shot_form(uint8_t weapon) {
  switch (weapon) {
    case 0x17:
      return {-43, Decay::kA, 0};
    case 0x20:
      return {-63, Decay::kA, 2};
    case 0x23:
      return {-63, Decay::kNone, 7};
    case 0x24:
      return {0, Decay::kB, 0};
    case 0x26:
      return {-63, Decay::kC, 6};
    default:
      return {0, Decay::kNone, 0};
  }
}

uint32_t wall_sound(uint8_t weapon) {
  switch (weapon) {
    case 0x17:
      return 0x0A001704;
    case 0x20:
      return 0x0B002004;
    case 0x23:
      return 0x0B002304;
    case 0x26:
      return 0x0B002604;
    default:
      return 0;
  }
}

// Changes the shot's own copy of its attack row, so the losses add up until fire loads the row
// again. The sums are signed, so a value that falls below zero meets the floor instead of
// wrapping. Under kA, weapon 32's 33 damage reaches the floor of 8 after 25 steps, and its stun of
// 6 is down to 1 at age 20.
void decay(AttackRecord& a, Decay rule, uint16_t age) {
  int32_t damage = a.damage;
  int32_t stun = a.stun;
  switch (rule) {
    case Decay::kNone:
      return;
    case Decay::kA:
      damage -= 1;
      if (age % 4 == 0) stun -= 1;
      break;
    case Decay::kB:
      // Odd ages take 2 and even ages 1, which makes 3 damage every two steps.
      damage -= (age & 1) ? 2 : 1;
      if (age % 3 == 0) stun -= 1;
      break;
    case Decay::kC:
      // Weapon 38's pellets start with 62 damage and 20 stun. The longest-lived ones decay 12
      // times, which leaves 14 damage, and their stun is at 1 from age 10. The changes made at
      // ages 2 and 6 stay in the row until the next load.
      damage -= 4;
      stun = std::max(stun - 2, 1);
      if (age >= 2) {
        a.param19 = 0;
        a.param20 = kRuleCSound;
      }
      if (age >= 6) a.attack_flags |= kRuleCFlag;
      break;
  }
  a.damage = std::max(damage, kDamageFloor);
  a.stun = uint16_t(std::max(stun, kStunFloor));
}

// Retires the shot at a wall on the segment. The shooter's address is followed without a test,
// because wp22_main has just looked the gun up there; another caller would have to do the same
// first.
void shot_wall_test(PartObject* p, ShotWork* w, const Vec4& from, const Vec4& to) {
  Vec4 hit{}, normal{};
  if (!segment_hit(from, to, kShotWallMask, &hit, &normal)) return;
  fx00_spawn_sparks_dir(hit, normal);
  w->active = 0;
  const ShotForm form = shot_form(p->number);
  if (in_area(kGunArea) && form.light != 0) light_flash_preset(form.light, &hit);
  // The gun's timer keeps its eight shots to one wall sound in eight frames.
  GameObject* gun = emu::to_ptr<GameObject>(w->shooter);
  if (gun->fade == 0) {
    if (GameObject* parent = gun->owner.get(); parent != nullptr && parent != gun) {
      if (const uint32_t id = wall_sound(owner_weapon(parent))) sound_at(id, p, hit);
    }
    gun->fade = kWallSoundPause;
  }
  if (challenge_mode()) challenge_combo_update(w->hits);
}

void wp22_init(PartObject* p) {
  ShotWork* w = shot_work(p);
  p->flags |= kObjCameraTest;
  p->frame_hook = obj_code_register(part_volumes_follow);
  constexpr Vec4 kOrigin{0, 0, 0, 1};
  part_volume_setup(p, {0, 1, 1, kOrigin, 30, kOrigin, 30, kHitKindWeapon}, &w->frame);
  p->routine = kRoutineMain;
}

void wp22_main(PartObject* p) {
  ShotWork* w = shot_work(p);
  if (object_at(w->shooter, 4, kKindGun) == nullptr) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The volume goes off first and comes on again only for an active shot, so one that a wall or
  // the gun has retired stops striking at its next step. The idle part lives on for reuse.
  part_volume_set(p, 0, false);
  if (w->active == 0) return;
  part_volume_set(p, 0, true);
  const ShotForm form = shot_form(p->number);
  if (w->age > 0) {
    decay(p->attack, form.decay, w->age);
    // The start of the move is kept before the position changes, so that the wall test covers the
    // whole step and a fast shot can't pass through a thin wall.
    const Vec4 from = w->shot_pos;
    w->shot_pos.x += w->shot_step.x;
    w->shot_pos.y += w->shot_step.y;
    w->shot_pos.z += w->shot_step.z;
    p->position = w->shot_pos;
    shot_wall_test(p, w, from, w->shot_pos);
  } else {
    // At age 0 the shot is still at the muzzle, and the segment starts behind it. Weapon 32's
    // muzzle is 43 along the gun's z axis and its offset is -63, so the test runs from -20 to 43
    // and finds a wall that the barrel pokes through.
    shot_wall_test(p, w, apply_point(w->frame, 0, 0, form.muzzle_offset), w->shot_pos);
  }
  ++w->age;
  // fade holds the life that fire gave the shot. With 10 the shot is active for ages 0 to 10 and
  // moves ten times, as age 0 doesn't move it. The fixed limit bounds a longer life.
  if (int32_t(w->age) > int32_t(int16_t(p->fade)) || w->age > kShotMaxAge) w->active = 0;
}

// ---- Weapon bodies (kinds 0x23, 0x24 and 0x26) and the held weapon (kind 0x20).

// Columns: id, direction, damage, stun, reaction, hit-stop and three attribute bytes, hit sound,
// flags, second flags.
constexpr AttackRecord kBodyRows[] = {
    {0x4a, 5, 5, 8, 10, 4, 5, 3, 0, 0xffffffff, 0x5200, 0},
    {0x4b, 2, 20, 10, 10, 2, 5, 4, 0, 0xffffffff, 0x1300, 0},
    {0x52, 5, 10, 8, 10, 4, 5, 4, 0, 0xffffffff, 0x5200, 0},
    kAttackEnd,
};
constexpr uint32_t kBodyHitSound = 0x19000004;
constexpr uint32_t kBodyGlow = 6;

// Each row of kBodies names parts 8, 9 and 10 once between translucent and opaque, so wp23_init
// sets all three whatever state the model had.
struct BodyParts {
  uint8_t kind;
  uint8_t shown;  // bit i: mesh part i (1-6) shown, else hidden
  uint8_t translucent;
  uint8_t opaque[2];
};
constexpr BodyParts kBodies[] = {
    {0x23, 0x74, 9, {8, 10}},  // 2, 4, 5, 6
    {0x24, 0x08, 10, {8, 9}},  // 3
    {0x26, 0x02, 8, {9, 10}},  // 1
};

// Called by wp23_init and again through the area-start hook. The hook is set for each body kind,
// so the kind test belongs here.
void body_glow(GameObject* o) {
  if (o->kind == 0x23) fx07_dispatch_part(o, kBodyGlow);
}

// The hand-weapon volume on the part's world matrix, 23 units round at 25 behind the hand.
void hand_volume(PartObject* p, const Mat4* frame) {
  constexpr Vec4 kGrip{0, 0, -25, 1};
  part_volume_setup(p, {0, 1, 2, kGrip, 23, kGrip, 23, kHitKindWeapon}, frame);
}

// Last frame's strike handed to the owner; true while the owner is still in its hit-stop.
bool owner_held(GameObject* owner, PartObject* p) {
  // Either hook may be unset. Without the second one the owner counts as not held, and the weapon
  // goes on to its hit window.
  const PartWorld& w = part_world();
  if (owner->class_id <= 1 && w.weapon_hit_apply) w.weapon_hit_apply(owner, p);
  return w.owner_hitstop_prev && w.owner_hitstop_prev(owner) != 0;
}

// The owner, or null when it is gone or ending: the weapon ends with it.
GameObject* staying_owner(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner != nullptr && !owner_leaving(owner)) return owner;
  part_go_routine(p, kRoutineEnd);
  return nullptr;
}

void wp23_init(PartObject* p) {
  GameObject* owner = staying_owner(p);
  if (owner == nullptr) return;
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->area_start_hook = obj_code_register(body_glow);
  hand_volume(p, part_world_frame(p));
  p->flags |= kHeldFlags;
  if (Model* m = p->model.get()) {
    model_hide_group(m, 1);
    for (const BodyParts& b : kBodies) {
      // The bodies share this init and differ by their row. A kind without a row would keep its
      // mesh parts as they are.
      if (b.kind != p->kind) continue;
      for (uint32_t i = 1; i <= 6; ++i) mesh_part_show(m, i, (b.shown >> i) & 1);
      model_part_set_translucent(m, b.translucent);
      for (uint8_t q : b.opaque) model_part_clear_translucent(m, q);
    }
  }
  body_glow(p);
  p->routine = kRoutineMain;
}

// The held weapons' frame up to their window: they follow the owner and keep their volumes off
// through its hit-stop. The owner's motion keys when the window is to be opened, else none.
std::optional<std::pair<GameObject*, uint32_t>> held_step(PartObject* p) {
  GameObject* owner = staying_owner(p);
  if (owner == nullptr) return std::nullopt;
  // Set before the hit-stop test, so that the weapon stays with an owner that is held.
  p->position = owner->position;
  if (owner_held(owner, p)) {
    hit_volume_deactivate_all(p);
    return std::nullopt;
  }
  const MotionController* c = owner->motion_links.motion_current.get();
  if (c == nullptr) return std::nullopt;
  return std::pair{owner, part_motion_flags(c)};
}

uint8_t action_of(const GameObject* owner) {
  return static_cast<const ActorObject*>(owner)->action_code;
}

void wp23_main(PartObject* p) {
  const auto held = held_step(p);
  if (!held) return;
  const auto [owner, keys] = *held;
  // The rows shared by the bodies have no hit sound of their own, so it is put in when the window
  // call returns true, with the weapon number in the second byte: weapon 0x23 gives 0x19002304.
  if (part_hit_window(p, keys, kAttackMask, part_table_copy(kBodyRows), action_of(owner)))
    p->attack.param20 = kBodyHitSound | uint32_t(owner_weapon(owner)) << 8;
}

constexpr AttackRecord kHeldCompanionRows[] = {
    {0x4a, 5, 0x50, 6, 10, 3, 3, 1, 2, 0xffffffff, 0x4000, 0},
    {0x4b, 5, 0x50, 6, 10, 3, 3, 1, 2, 0xffffffff, 0x4000, 0},
    {0x52, 5, 0x50, 6, 10, 3, 3, 1, 2, 0xffffffff, 0x4000, 0},
    kAttackEnd,
};
// These rows serve one weapon and can carry the finished sound: 0x19002004 is what wp23_main's
// formula gives for weapon 32, which is 0x20.
constexpr AttackRecord kHeldRows[] = {
    {0x4a, 5, 5, 8, 10, 4, 5, 3, 0, 0x19002004, 0x5200, 0},
    {0x4b, 2, 20, 10, 10, 2, 5, 4, 0, 0x19002004, 0x1300, 0},
    {0x52, 5, 10, 8, 10, 4, 5, 4, 0, 0x19002004, 0x5200, 0},
    kAttackEnd,
};
constexpr uint8_t kHeldBone = 16;

struct BoneMount {
  uint8_t cls, kind;
  Vec4 at;
};
// A row must match both the class and the kind of the owner. An owner without one, such as any of
// class 0, isn't attached by wp20_init.
constexpr BoneMount kHeldMounts[] = {
    {1, 2, {-7.63f, -1.842f, 7.65f, 1}},
    {3, 2, {-6.1727f, -2.3243f, 7.499f, 1}},
    {3, 4, {-8.9598f, -2.3243f, 7.7313f, 1}},
};

void wp20_init(PartObject* p) {
  GameObject* owner = staying_owner(p);
  if (owner == nullptr) return;
  p->frame_hook = obj_code_register(part_volumes_follow);
  hand_volume(p, part_joint_frame(p, 0));
  p->flags |= kHeldFlags;
  Model* m = p->model.get();
  if (m != nullptr) {
    const bool companion = owner->class_id == 1;
    // Of the first four mesh parts, class 1 keeps 0 and 2, and other owners keep only 3.
    for (uint32_t i : {0u, 1u, 2u, 3u})
      if (companion ? (i == 1 || i == 3) : i <= 2) mesh_part_show(m, i, false);
  }
  MotionController* c = owner->motion_links.motion.get();
  for (const BoneMount& b : kHeldMounts) {
    if (b.cls != owner->class_id || b.kind != owner->kind) continue;
    if (c != nullptr && m != nullptr && owner->model.get() != nullptr)
      motion_attach_to_bone(c, m, 0, 0, owner->model.get(), kHeldBone, b.at.x, b.at.y, b.at.z, 1024,
                            0, 3072);
  }
  if (m != nullptr) model_hide_group(m, 1);
  p->routine = kRoutineMain;
}

void wp20_main(PartObject* p) {
  const auto held = held_step(p);
  if (!held) return;
  const auto [owner, keys] = *held;
  const AttackRecord* t =
      owner->class_id == 1 ? part_table_copy(kHeldCompanionRows) : part_table_copy(kHeldRows);
  part_hit_window(p, keys, kAttackMask, t, action_of(owner));
}

// ---- The gun (kind 0x21).

constexpr uint8_t kRowAimed = 151, kRowPierce = 152, kRowLock = 153;
constexpr uint32_t kFireKey = 0x80000000;
constexpr uint32_t kOwnerStruck = 0x200;
constexpr uint8_t kGunPierce = 35, kGunPellets = 38;
constexpr uint8_t kStraight = 255;
constexpr uint32_t kPellets = 8;
constexpr float kChallengeSpeed = 80;
constexpr int32_t kFacingStep = 768;

// A gun strikes with the same values on its three rows; columns as the weapon bodies'.
struct GunRows {
  AttackRecord rows[4];
};
// The id in r is overwritten in each copy, so callers pass 0. The end marker has to stay last,
// since the table is handed on as a bare pointer without a length.
constexpr GunRows gun_rows(AttackRecord r) {
  GunRows g{{r, r, r, kAttackEnd}};
  g.rows[0].id = kRowAimed;
  g.rows[1].id = kRowPierce;
  g.rows[2].id = kRowLock;
  return g;
}
constexpr GunRows kGun23 = gun_rows({0, 5, 0x28, 0xc, 2, 0, 3, 1, 0, 0xb001704, 0xa008000, 0});
constexpr GunRows kGun32 = gun_rows({0, 5, 0x21, 6, 2, 0, 3, 1, 0, 0x9002004, 0xa008000, 0});
constexpr GunRows kGun35 = gun_rows({0, 5, 0xdc, 0x14, 8, 0, 9, 5, 0, 0x9002304, 0xa000000, 4});
constexpr GunRows kGun38 = gun_rows({0, 5, 0x3e, 0x14, 0, 0, 9, 5, 2, 0x9002604, 0xa000000, 4});
// The companion's gun shoots as weapon 32.
constexpr GunRows kGunCompanion = kGun32;

struct Gun {
  Vec4 muzzle;  // on the gun's joint 0
  float speed;
  uint8_t flash, light;
  const AttackRecord* (*table)();
};
const AttackRecord* t23() { return part_table_copy(kGun23.rows); }
const AttackRecord* t32() { return part_table_copy(kGun32.rows); }
const AttackRecord* t35() { return part_table_copy(kGun35.rows); }
const AttackRecord* t38() { return part_table_copy(kGun38.rows); }
const AttackRecord* tcompanion() { return part_table_copy(kGunCompanion.rows); }

Gun gun_of(const GameObject* owner, uint8_t weapon) {
  // Tested before the weapon number, so an owner of class 1 gets this gun whatever it holds.
  if (owner->class_id == 1) return {{0, 1, 43, 1}, 40, 2, 1, tcompanion};
  switch (weapon) {
    case 23:
      return {{0, 2.2f, 23, 1}, 40, 1, 1, t23};
    case kGunPierce:
      return {{0, 2, 45, 1}, 70, 4, 1, t35};
    case kGunPellets:
      return {{0, 2, 45, 1}, 50, 3, 4, t38};
    default:
      return {{0, 1, 43, 1}, 40, 2, 1, t32};
  }
}

constexpr float kSpread[kPellets][2] = {
    {0, 0},
    {0.98079f, 0.19059f},
    {0.45918f, 0.88835f},
    {-0.40804f, 0.91296f},
    {-0.96814f, 0.25041f},
    {-0.79954f, -0.60062f},
    {-0.02914f, -0.99958f},
    {0.76139f, -0.64618f},
};

// A random whole number in [lo, lo + span).
float rand_span(int32_t lo, uint32_t span) { return float(lo + int32_t(rand_int32() % span)); }

PartObject* shot_at(PartObject* gun, uint32_t i) {
  GameObject* o = gun->children[i].get();
  return o != nullptr && obj_is_valid(o) && o->kind == kKindShot ? static_cast<PartObject*>(o)
                                                                 : nullptr;
}

// Gives the shots the gun's address, without which wp22_main ends them, and drops those in flight.
// Clearing fade lets the next wall hit sound at once.
void shots_reset(GameObject* o) {
  auto* gun = static_cast<PartObject*>(o);
  for (uint32_t i = 0; i < kGunShots; ++i) {
    if (PartObject* s = shot_at(gun, i)) {
      ShotWork* w = shot_work(s);
      w->shooter = emu::to_addr(gun);
      w->age = 0;
      w->active = 0;
      w->row = 0;
    }
  }
  gun->fade = 0;
}

// The first idle shot, else the busy one that has flown longest.
PartObject* free_shot(PartObject* gun) {
  PartObject* oldest = nullptr;
  for (uint32_t i = 0; i < kGunShots; ++i) {
    PartObject* s = shot_at(gun, i);
    if (s == nullptr) continue;
    if (shot_work(s)->active == 0) return s;
    // With no idle shot left, a busy one is cut short in favour of the new one. A pellet fired in
    // this volley has age 0, so shots that have flown longer go first. Null comes back only when
    // the gun has no valid shot.
    if (oldest == nullptr || shot_work(s)->age > shot_work(oldest)->age) oldest = s;
  }
  return oldest;
}

// Where the owner's lock aims, when the shot may turn toward it.
const Vec4* lock_aim(GameObject* owner, const Mat4& frame, const Vec4& origin) {
  const auto read = part_world().owner_lock_point;
  if (owner->class_id != 0 || read == nullptr) return nullptr;
  const Vec4* aim = read(owner, true);
  if (aim == nullptr || obj_turn_step_to_point(owner, aim->x, aim->z, kFacingStep) != 0)
    return nullptr;
  const Vec4& z = frame.row[2];
  // The distance to the aim point measured along the gun's z axis. At 0 or less the point is
  // beside or behind the muzzle, and the shot keeps to the barrel's direction.
  const float ahead =
      (aim->x - origin.x) * z.x + (aim->y - origin.y) * z.y + (aim->z - origin.z) * z.z;
  return ahead > 0 ? aim : nullptr;
}

// Arms one shot; index is a pellet's place in kSpread, or kStraight for a single bullet. The
// weapon number is also the part kind of its body. Without that body, its model or its joint, the
// function returns before it touches the shot.
void fire(GameObject* owner, PartObject* shot, uint32_t index) {
  const uint8_t weapon = owner_weapon(owner);
  PartObject* body = part_find(owner, weapon, 0);
  if (body == nullptr || body->model.get() == nullptr) return;
  const Mat4* joint = part_joint_frame(body, 0);
  if (joint == nullptr) return;
  Gun g = gun_of(owner, weapon);
  if (challenge_mode()) {
    g.speed = kChallengeSpeed;
    challenge_level_reset();
  }
  ShotWork* w = shot_work(shot);
  const uint8_t action = static_cast<const ActorObject*>(owner)->action_code;
  const bool pellet = index != kStraight;
  // Life in steps. A pellet's 10 to 12 steps carry it 500 to 600 units at weapon 38's normal speed
  // of 50.
  shot->fade = pellet ? uint16_t(rand_span(10, 3)) : 300;
  w->active = 1;
  w->age = 0;
  // Under the lock action only the first pellet gets the lock row and can be put on the target.
  // The other seven load the aimed row and scatter as usual.
  w->row = pellet && index != 0 && action == kRowLock ? kRowAimed : action;
  w->hits = 0;
  part_attack_load(shot, &shot->attack, g.table(), w->row);
  // For this owner the rest of the firing still runs, but the shot is left idle, so it neither
  // flies nor strikes.
  if (owner->class_id == 1 && owner->sub_state == 1) w->active = 0;
  HitVolume* v = shot->hit_volume_count ? shot->hit_volumes[0].get() : nullptr;
  if (w->row == kRowAimed || w->row == kRowLock) {
    if (v) v->kind = kHitKindShot;
  } else if (w->row == kRowPierce) {
    if (v) v->kind = kHitKindPierce;
  }
  if (w->row == kRowLock) {
    const auto read = part_world().owner_lock_point;
    // A locked shot doesn't travel: it is placed on the lock point with a step of zero. Without a
    // lock point it goes on below and flies from the muzzle, still with the lock row.
    if (const Vec4* at = read ? read(owner, false) : nullptr) {
      Vu0IdentityMatrix(w->frame);
      w->frame.row[3] = Vec4{at->x, at->y, at->z, 1.0f};
      w->shot_pos = w->frame.row[3];
      w->shot_step = Vec4{0, 0, 0, 0};
      shot->fixed_direction = 1;
      shot->angles.y = owner->angles.y;
      return;
    }
  }
  Vu0CopyMatrix(w->frame, *joint);
  Vec4 origin{};
  if (pellet) {
    origin = apply_point(*joint, g.muzzle.x + 20 * kSpread[index][0] + rand_span(-10, 20),
                         g.muzzle.y + 20 * kSpread[index][1] + rand_span(-10, 20),
                         g.muzzle.z + rand_span(-10, 20));
  } else {
    origin = apply_point(*joint, g.muzzle.x, g.muzzle.y, g.muzzle.z);
  }
  w->frame.row[3] = origin;
  w->shot_pos = origin;
  Vec4 dir = normalized_or(joint->row[2], Vec4{0, 0, 1, 0});
  if (pellet) {
    // Pellets aim 400 units ahead in the gun's space and 50 down its y axis. Pellet 1 gets x 78
    // and y 15 - 50 = -35, each then shifted by a random -40 to 39. The direction is measured from
    // the scattered origin, so the scatter of the start counts too.
    const Vec4 aim = apply_point(*joint, kSpread[index][0] * 80 + rand_span(-40, 80),
                                 kSpread[index][1] * 80 + rand_span(-40, 80) - 50, 400);
    dir = normalized_or(Vec4{aim.x - origin.x, aim.y - origin.y, aim.z - origin.z, 0}, dir);
  } else if (const Vec4* aim = lock_aim(owner, *joint, origin)) {
    dir = normalized_or(Vec4{aim->x - origin.x, aim->y - origin.y, aim->z - origin.z, 0}, dir);
  }
  w->shot_step = Vec4{dir.x * g.speed, dir.y * g.speed, dir.z * g.speed, 0};
  shot->fixed_direction = 1;
  shot->angles.y = int16_t(angle_of_points(0, 0, w->shot_step.x, w->shot_step.z));
  // Pellet 0 stands for the whole volley, so eight pellets give one flash.
  if (index == kStraight || index == 0) {
    if (in_area(kGunArea)) light_flash_preset(g.light, &origin);
    fx07_dispatch_part(body, g.flash);
  }
  if (challenge_mode()) fx07_spawn_part_effect(shot, 6);
}

void wp21_init(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjCameraTest;
  p->area_start_hook = obj_code_register(shots_reset);
  const bool player = owner->class_id == 0;
  for (uint32_t i = 0; i < kGunShots; ++i) {
    PartObject* s = part_spawn(owner, kKindShot, 0, player ? 3 : 0, player ? 6 : 0, 0);
    // A failed spawn ends the loop, and the gun works with the shots it has. shots_reset comes
    // after the loop because it reaches the shots through children.
    if (s == nullptr) break;
    s->number = owner_weapon(owner);
    p->children[i] = s;
  }
  shots_reset(p);
  p->routine = kRoutineMain;
  p->state = 0;
}

void wp21_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner_leaving(owner)) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (stream_scene()) {
    // state makes the reset run only on the first step of a scene. Shots in flight are dropped,
    // not paused.
    if (p->state == 0) shots_reset(p);
    p->state = 1;
    return;
  }
  p->state = 0;
  const PartWorld& world = part_world();
  const uint8_t weapon = owner_weapon(owner);
  // Hits are settled before the firing below, so a shot retired here is free for free_shot in the
  // same step.
  for (uint32_t i = 0; i < kGunShots; ++i) {
    PartObject* s = shot_at(p, i);
    if (s == nullptr || s->hits_dealt == 0) continue;
    ShotWork* w = shot_work(s);
    if (challenge_mode()) {
      switch (world.weapon_hit_stage_object ? world.weapon_hit_stage_object(s) : 0) {
        case 1:
          if (!(s->struck_volume_flags & 0x8)) {
            ++w->hits;
            challenge_level_up();
          } else {
            w->active = 0;
          }
          break;
        case 2:
          w->active = 0;
          break;
        case 3:
          w->active = 0;
          challenge_combo_update(w->hits);
          fx07_spawn_k21(s, 4);
          break;
        default:
          break;
      }
    } else if (weapon != kGunPierce || w->row == kRowLock) {
      // A hit uses the shot up, except weapon 35's outside the lock row: that one stays active and
      // can strike again further on.
      w->active = 0;
    }
    if (world.owner_action_flags_set) world.owner_action_flags_set(owner, kOwnerStruck);
  }
  const uint8_t action = static_cast<const ActorObject*>(owner)->action_code;
  const MotionController* c = owner->motion_links.motion_current.get();
  // Both the action and the key are needed, and a missing motion controller means no shot.
  const bool firing = action >= kRowAimed && action <= kRowLock && c != nullptr &&
                      (part_motion_flags(c) & kFireKey) != 0;
  if (firing) {
    if (weapon == kGunPellets) {
      for (uint32_t i = 0; i < kPellets; ++i)
        if (PartObject* s = free_shot(p)) fire(owner, s, i);
    } else if (PartObject* s = free_shot(p)) {
      fire(owner, s, kStraight);
    }
  }
  // Counts down the pause that shot_wall_test starts at 8, once a step however many shots there
  // are.
  if (p->fade > 0) --p->fade;
}

}  // namespace

void wp20_run(GameObject* o) { part_kind_step(o, wp20_init, wp20_main); }
void wp21_run(GameObject* o) { part_kind_step(o, wp21_init, wp21_main); }
void wp22_run(GameObject* o) { part_kind_step(o, wp22_init, wp22_main); }
// One step function serves the bodies of kinds 0x23, 0x24 and 0x26; wp23_init tells them apart by
// kind.
void wp23_run(GameObject* o) { part_kind_step(o, wp23_init, wp23_main); }
