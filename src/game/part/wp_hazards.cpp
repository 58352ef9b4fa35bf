/*
 * Runs hazard and weapon parts whose hit volumes hang on an owner's joint, on the part's own model
 * or on a frame in its work area. The run functions hand part_kind_step an init and a main: a
 * typical init registers the hook that moves the volumes, sets them up and stores an attack table,
 * and a typical main opens or closes them from the owner's state, flight or motion flags. Mains
 * that need the owner look it up again through part_owner_checked and must expect null. The fields
 * state, sub_state and fade are per-kind step storage, so their meaning changes from one kind to
 * the next. The last two functions stand apart: one slides a player back a step per call, the
 * other spawns the 0x7c part.
 */
#include "game/part/wp_hazards.h"

#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx28.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wpa_internal.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint16_t kInitFlags = kObjCameraTest;
// For the kinds that show themselves: 0x78, 0x80 and 0x82. The others here take kInitFlags and add
// no visible bit.
constexpr uint16_t kShownInitFlags = kObjVisible | kObjCameraTest;
constexpr uint8_t kGrabFlying = 0x2;  // owner's grab flags: flying after a throw
constexpr uint8_t kGrabStruck = 0x4;  // set by the volume's first strike
// Bits tested against the flags of the owner's current motion in strike_main. The strike lasts
// while the bit stays set.
constexpr uint32_t kKeyStrike = 0x80000000;
constexpr uint32_t kKeyKick = 0x08000000;  // kind 0x83's window
constexpr uint8_t kPropBone = 17;

// Columns: id, kind word, damage, stun, reaction, hit-stop and three attribute bytes, hit sound,
// flags, second flags.
constexpr uint32_t kNone = 0xffffffff;
constexpr AttackRecord k70[] = {{0, 8, 32767, 0, 0, 0, 0, 8, 4, kNone, 0x80, 0x10}, kAttackEnd};
constexpr AttackRecord k71[] = {{0, 8, 300, 0, 10, 2, 2, 8, 15, kNone, 0x0, 0x10}, kAttackEnd};
constexpr AttackRecord k73[] = {{0, 5, 350, 0, 10, 2, 3, 7, 15, 0x03008405, 0x400, 0x10},
                                kAttackEnd};
constexpr AttackRecord k74[] = {{0, 5, 500, 32, 8, 0, 5, 7, 1, 0x01008005, 0x400, 0x80},
                                kAttackEnd};
constexpr AttackRecord k76[] = {{0, 5, 250, 10, 30, 4, 4, 7, 2, 0x0400ce05, 0x400, 0x12},
                                {1, 5, 100, 10, 30, 4, 4, 7, 2, 0x0400ce05, 0x400, 0x12},
                                kAttackEnd};
constexpr AttackRecord k78[] = {{0, 5, 50, 10, 30, 4, 4, 3, 1, kNone, 0x4000600, 0x10}, kAttackEnd};
constexpr AttackRecord k79[] = {{0, 5, 100, 0, 10, 0, 0, 6, 2, kNone, 0x40600, 0x52}, kAttackEnd};
constexpr AttackRecord k7b[] = {{0, 5, 300, 32, 10, 0, 5, 5, 1, kNone, 0x400, 0x90}, kAttackEnd};
constexpr AttackRecord k7c[] = {{0, 5, 300, 16, 10, 4, 5, 7, 15, kNone, 0x1009, 0x10}, kAttackEnd};
constexpr AttackRecord k7d[] = {{0, 5, 500, 32, 10, 0, 5, 5, 1, kNone, 0x400, 0x90}, kAttackEnd};
constexpr AttackRecord k83[] = {{4, 5, 1, 0, 10, 3, 3, 0, 0, kNone, 0x3404, 0xa0}, kAttackEnd};
constexpr uint32_t kRoomSound = 0x16fe0103;
// The first column is an id, not an array index: this table goes from 3 to 5, and kNpc08 lists 4
// before 3. Keep the ids when adding or moving rows.
constexpr AttackRecord kRoomA[] = {
    {0, 7, 7, 0, 10, 6, 6, 0, 0, kRoomSound, 0, 0}, {1, 9, 7, 0, 10, 6, 6, 0, 0, kRoomSound, 0, 0},
    {2, 5, 7, 0, 10, 6, 6, 0, 0, kRoomSound, 0, 0}, {3, 1, 7, 0, 10, 6, 6, 0, 0, kRoomSound, 0, 0},
    {5, 6, 7, 0, 10, 6, 6, 0, 0, kRoomSound, 0, 0}, {6, 4, 7, 0, 10, 6, 6, 0, 0, kRoomSound, 0, 0},
    {7, 4, 2, 0, 10, 2, 2, 0, 0, kRoomSound, 0, 0}, kAttackEnd,
};
constexpr AttackRecord kNpc08[] = {
    {0, 8, 200, 0, 10, 3, 3, 0, 0, 0x18fe0803, 0, 0},
    {1, 8, 200, 0, 10, 3, 3, 0, 0, 0x18fe0803, 0, 0},
    {2, 8, 200, 0, 10, 3, 3, 0, 0, 0x18fe0803, 0, 0},
    {4, 8, 200, 0, 10, 3, 3, 0, 0, 0x1cfe0803, 0, 0},
    {3, 8, 500, 0, 10, 3, 3, 0, 0, 0x18fe0803, 0, 0},
    kAttackEnd,
};

constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// Kinds whose volumes hang on the owner's joints move them only while the owner is there.
void volumes_follow_owner(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (part_owner_checked(p) != nullptr) part_hit_volumes_update(p);
}

// The volumes go off before the routine changes, so a part on its way out cannot strike in
// between.
void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

bool ending(const GameObject* o) { return o->routine == kRoutineEnd || o->routine == kRoutineFree; }

// The common first frame; the owner when there is one that is still the object the part was made
// for.
GameObject* init_common(PartObject* p, uint16_t flags, bool owner_follow) {
  p->flags |= flags;
  // With owner_follow the volumes stop moving once the owner is lost. Without it
  // part_volumes_follow is the hook itself, which suits parts that end with their owner or carry
  // their own frame.
  p->frame_hook = obj_code_register(owner_follow ? volumes_follow_owner : part_volumes_follow);
  p->routine = kRoutineMain;
  return part_owner_checked(p);
}

// Stores the table and loads one row into p->attack. Callers pass a part_table_copy result or the
// stored attack_table, not the constexpr arrays, because the field holds an emulated address. A
// missing row leaves attack_found at 0, and callers test that before they switch volumes on;
// attack_latch is set either way.
void load(PartObject* p, const AttackRecord* table, uint32_t row) {
  p->attack_table = emu::cptr<AttackRecord>(emu::to_addr(table));
  p->attack_found = part_attack_load(p, &p->attack, table, row) ? 1 : 0;
  p->attack_latch = 1;
}

// The part's own frame matrix, kept in its work area: the identity at a point.
Mat4* own_frame(PartObject* p) { return reinterpret_cast<Mat4*>(p->extra_work.get()); }
// Only the position is taken, so turning the part or its owner never turns the volumes in this
// frame. Without a work area the call does nothing.
void own_frame_place(PartObject* p, const Vec4& at) {
  if (Mat4* m = own_frame(p)) {
    Vu0IdentityMatrix(*m);
    m->row[3] = Vec4{at.x, at.y, at.z, 1.0f};
  }
}

const Mat4* owner_joint0(const GameObject* owner) { return part_joint_frame(owner, 0); }

// ---- 0x70 and 0x71: on while the owner is in one state.

void wp70_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, true);
  part_volume_setup(p, {0, 4, 1, pt(191, 34, -70), 80, pt(-191, 34, -70), 80, 5},
                    owner_joint0(owner));
  part_volume_setup(p, {1, 4, 1, pt(191, 34, 70), 80, pt(-191, 34, 70), 80, 5},
                    owner_joint0(owner));
  p->attack_table = part_table_copy(k70);
}
void wp70_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  // The comparison takes the place of motion flags: true is 1 and meets the mask 1, false is 0 and
  // does not. A lost owner therefore gives a closed window, and the part itself is not ended here.
  part_hit_window(p, owner != nullptr && owner->state == 2, 1, part_table_copy(k70), 0);
}

void wp71_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, true);
  part_volume_setup(p, {0, 1, 1, pt(0, 100, 0), 200, pt(0, 100, 0), 200, 2}, owner_joint0(owner));
  p->attack_table = part_table_copy(k71);
}
void wp71_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  part_hit_window(p, owner != nullptr && owner->state == 1, 1, part_table_copy(k71), 0);
}

// ---- 0x73: always on while its owner is there.

void wp73_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, false);
  if (owner == nullptr) {
    end(p);
    return;
  }
  part_volume_setup(p, {0, 5, 5, pt(0, 0, 20), 40, pt(0, 0, 300), 40, 2}, owner_joint0(owner));
  p->attack_table = part_table_copy(k73);
}
void wp73_main(PartObject* p) {
  if (part_owner_checked(p) == nullptr) {
    end(p);
    return;
  }
  // Flags 1 against mask 1 hold the window open on every frame that has an owner.
  part_hit_window(p, 1, 1, part_table_copy(k73), 0);
}

// ---- 0x74, 0x7b and 0x7d: thrown objects strike while they fly.

const AttackRecord* thrown_table(uint8_t kind) {
  // Any kind other than 0x74 and 0x7b gets the 0x7d table, matching the last branch of the volume
  // choice in wp74_init.
  return kind == 0x74   ? part_table_copy(k74)
         : kind == 0x7b ? part_table_copy(k7b)
                        : part_table_copy(k7d);
}

void wp74_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, false);
  if (owner == nullptr) {
    end(p);
    return;
  }
  const Mat4* frame = owner_joint0(owner);
  if (p->kind == 0x74)
    part_volume_setup(p, {0, 2, 1, pt(0, 46, 0), 64, pt(0, 90, 0), 50, 10}, frame);
  else if (p->kind == 0x7b)
    part_volume_setup(p, {0, 2, 1, pt(0, 0, 0), 50, pt(0, 0, 0), 50, 10}, frame);
  else
    part_volume_setup(p, {0, 4, 1, pt(0, 20, 0), 30, pt(0, 140, 0), 30, 10}, frame);
  // Only the table is stored here. Its row is loaded by wp74_main when the object first flies.
  p->attack_table = emu::cptr<AttackRecord>(emu::to_addr(thrown_table(p->kind)));
}
void wp74_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->class_id == 4) {
    end(p);
    return;
  }
  auto* a = static_cast<ActorObject*>(owner);
  // This comes before the flight test, so a hit is still reported to the owner on a frame where
  // the flying bit has already been cleared.
  if (p->hits_dealt != 0) a->grab_flags |= kGrabStruck;
  // Out of flight the volumes are off but the part lives on, so the same object can be thrown
  // again. The state stays 1, so a second flight reuses the loaded row.
  if (!(a->grab_flags & kGrabFlying)) {
    hit_volume_deactivate_all(p);
    return;
  }
  // The row is loaded at the first flight only.
  if (p->state == 0) {
    load(p, p->attack_table.get(), 0);
    p->state = 1;
  }
  if (p->attack_found)
    hit_volume_activate_all(p);
  else
    hit_volume_deactivate_all(p);
}

// ---- 0x76: on from its first frame.

void wp76_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, false);
  if (owner == nullptr) return;
  part_volume_setup(p, {0, 3, 1, pt(-70, 0, 0), 50, pt(10, 0, 0), 50, 2, 2}, owner_joint0(owner));
  // Owners numbered below 8 use row 1 with damage 100, the rest row 0 with damage 250. Number 7
  // gives 100 and number 8 gives 250.
  load(p, part_table_copy(k76), owner->number < 8 ? 1 : 0);
  if (p->attack_found) hit_volume_activate_all(p);
}
// Nothing is switched on here, since init has done it. A part whose init found no owner has no
// volume and ends on this test.
void wp76_main(PartObject* p) {
  if (part_owner_checked(p) == nullptr) part_go_routine(p, kRoutineEnd);
}

// ---- 0x78: a landing strike, armed after a pause for a while.

constexpr uint16_t kLandPause = 10, kLandActive = 128;

void wp78_init(PartObject* p) {
  init_common(p, kShownInitFlags, false);
  // The frame is filled before its address goes to the volume setup. No owner is needed: the part
  // stands at its own position.
  own_frame_place(p, p->position);
  part_volume_setup(p, {0, 4, 1, pt(0, 0, 0), 40, pt(0, 0, -200), 40, 3, 2}, own_frame(p));
}
// Timed by fade, one count per call. The first call sets 10, the tenth call after it brings fade
// to 0 and arms the volumes with 128, and the 128th call after that ends the part.
void wp78_main(PartObject* p) {
  own_frame_place(p, p->position);
  switch (p->state) {
    case 0:
      load(p, part_table_copy(k78), 0);
      hit_volume_deactivate_all(p);
      p->fade = kLandPause;
      fx28_spawn_at(&p->position);
      p->state = 1;
      break;
    case 1:
      if (--p->fade != 0) break;
      p->fade = kLandActive;
      if (p->attack_found) hit_volume_activate_all(p);
      p->state = 2;
      break;
    default:
      // A hit switches the volumes off but does not shorten the life: the countdown still runs to
      // its end.
      if (p->hits_dealt != 0) hit_volume_deactivate_all(p);
      if (--p->fade == 0) part_go_routine(p, kRoutineEnd);
      break;
  }
}

// ---- 0x79: on while its owner is in state 3.

void wp79_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, true);
  part_volume_setup(p, {0, 5, 5, pt(-140, 50, 210), 50, pt(140, 50, 210), 50, 2, 2},
                    owner_joint0(owner));
  p->attack_table = part_table_copy(k79);
  p->grab_action = part_world().wp79_grab_action;
  // The partner is whatever init_common returned, which is null when the owner is already gone.
  p->grab_partner = owner;
}
void wp79_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr) {
    end(p);
    return;
  }
  part_hit_window(p, owner->state == 3, 1, part_table_copy(k79), 0);
}

// The push-back: the player is turned to face along the wall and slides back to where the wall's
// stage object leaves room.
constexpr uint8_t kPushGuard = 10, kPushEndGuard = 60;
constexpr uint32_t kPushMotion = 170, kPushBlend = 64;  // the chain character's own motion
constexpr uint8_t kPushMotionKind = 1;
constexpr uint32_t kPushVoice = 0x04000004;  // the weapon kind in bits 8-15
constexpr uint32_t kPushSound = 0x04004d06;
constexpr int16_t kPushYaw = 1024;
constexpr float kPushStep = 16.0f, kPushRoom = 308.0f, kPushPrevX = 1600.0f, kPushEndX = 1660.0f;
constexpr uint32_t kNoSpheres = 0x1;
constexpr int32_t kPushNextState = 3;
constexpr uint8_t kWallClass = 6, kWallKind = 0x4d;

// Runs once per push: it sets sub_state to 1, and wp79_grab_step calls it only at 0. The
// kNoSpheres bit set here stays on until the last step of the push clears it.
void push_begin(GameObject* player) {
  const PartWorld& w = part_world();
  if (player->kind == kPushMotionKind && w.player_motion_start)
    w.player_motion_start(player, kPushMotion, kPushBlend);
  const uint8_t weapon = w.owner_weapon ? w.owner_weapon(player) : 0;
  // The weapon kind fills the empty second byte of the voice code: weapon 0x20 turns 0x04000004
  // into 0x04002004. Without an owner_weapon service the weapon counts as 0.
  if (w.player_sound) w.player_sound(player, kPushVoice | uint32_t(weapon) << 8);
  player->angles.y = kPushYaw;
  player->sub_state = 1;
  if (const Mat4* j = owner_joint0(player)) se_request(kPushSound, 0, &j->row[3], 0, 0, 0, 0);
  player->sphere_flags |= kNoSpheres;
}

// ---- 0x7c: rides on a falling body until it slows.

constexpr float kRideSpeedLeast = 3.0f;
constexpr uint32_t kRideHitSound = 0x0100e405;
constexpr uint8_t kRideFast = 1;  // sub_state: the body has once moved at the least speed

void ride_frame_follow(PartObject* p, const GameObject* owner) {
  if (const Mat4* j = owner_joint0(owner)) own_frame_place(p, j->row[3]);
}

// An owner missing at this point leaves the frame unplaced, and the first main call then ends the
// part.
void wp7c_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, false);
  if (owner != nullptr) ride_frame_follow(p, owner);
  part_volume_setup(p, {0, 1, 1, pt(0, 0, 0), 180, pt(0, 0, 0), 180, 2}, own_frame(p));
  load(p, part_table_copy(k7c), 0);
  if (p->attack_found) hit_volume_activate_all(p);
}
void wp7c_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr) {
    end(p);
    return;
  }
  ride_frame_follow(p, owner);
  JointBodySet* bodies = obj_joint_bodies(owner);
  // An owner without joint bodies reads as speed 0. It never counts as fast, so it never counts as
  // slowed, and only the other conditions can end the ride.
  const float speed = bodies != nullptr ? jbody_get_speed(bodies, 0) : 0.0f;
  // The sound is requested before the end test below, which stops the part in the same call, so
  // one ride gives at most one request from here.
  if (p->hits_dealt != 0)
    if (const Mat4* j = owner_joint0(owner)) se_request(kRideHitSound, 0, &j->row[3], 0, 0, 0, 0);
  // A body kicked slower than the least speed is let fall first: it ends only once it has been
  // fast and slows again.
  if (speed >= kRideSpeedLeast) p->sub_state = kRideFast;
  // With speeds 2, 4 and 2 on three frames, the first is not yet a slowdown, the second sets
  // kRideFast and the third ends the ride.
  const bool slowed = p->sub_state == kRideFast && speed < kRideSpeedLeast;
  if (ending(owner) || p->hits_dealt != 0 || owner->state != 0 || slowed) end(p);
}

// ---- 0x80 and 0x82: props held on the owner's hand bone.

constexpr Vec4 k80Edge[2] = {{0, 0, -7, 1}, {3, 0, 58, 1}};

// Fixes the part's model to bone 17 of the owner's model, through the owner's motion controller.
// If any of the three is absent nothing is attached.
void hand_attach(PartObject* p, GameObject* owner, const Vec4& at, int16_t ax, int16_t ay,
                 int16_t az) {
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  Model* pm = p->model.get();
  MotionController* c = owner != nullptr ? owner->motion_links.motion.get() : nullptr;
  if (c != nullptr && om != nullptr && pm != nullptr)
    motion_attach_to_bone(c, pm, om->joint_count, 0, om, kPropBone, at.x, at.y, at.z, ax, ay, az);
}

void wp80_init(PartObject* p) {
  GameObject* owner = init_common(p, kShownInitFlags, false);
  hand_attach(p, owner, Vec4{-6.3555f, -1.8477f, 14.1934f, 1}, 0, 0, 0);
  // The volume hangs on the part's own joint 0, not the owner's, so it goes where the attached
  // model goes.
  part_volume_setup(p, {0, 3, 3, pt(0, 0, -7), 14, pt(3, 0, 58), 14, 5}, part_joint_frame(p, 0));
  p->trail_points = emu::cptr<Vec4>(part_console_copy(k80Edge, sizeof k80Edge));
  p->effect_flag = 0;
  p->trail_mask = 1;
  fx07_spawn_part_trails(p, 0, 1, 0);
  p->attack_table = part_table_copy(kRoomA);
}
void wp80_main(PartObject* p) {
  // The default main tests only that its owner is listed, not that it is still the character.
  if (p->owner.get() != nullptr && p->owner.get() != p && part_owner_checked(p) == nullptr) {
    // The trail flag is cleared by hand because the default main is skipped on this path.
    p->effect_flag = 0;
    end(p);
    return;
  }
  part_routine_main(p);
}

// A prop with no volume and no attack table. The attachment is made once, which is why its main is
// empty.
void wp82_init(PartObject* p) {
  GameObject* owner = init_common(p, kShownInitFlags, false);
  hand_attach(p, owner, Vec4{-10.3973f, -1.8611f, 3.8696f, 1}, 0x238, 0, 0xc00);
}
void wp82_main(PartObject*) {}

// ---- 0x83, 0x88 and 0x89: one strike of a fighter's attack step.

struct StrikeVolume {
  // A joint of the owner, not of the part.
  uint32_t joint;
  PartVolume volume;
  const AttackRecord* table;
  bool trail;
  // The two ends of the trail edge, read only when trail is true.
  Vec4 edge[2];
};

// The volume, table and trail by owner; false for an owner that gives it none.
bool strike_of(const PartObject* p, StrikeVolume* out) {
  const uint8_t cls = p->owner_class, kind = p->owner_kind;
  // Tested before the owner, so kind 0x83 gets the same volume from any owner. Its table has the
  // single id 4.
  if (p->kind == 0x83) {
    *out = {3, {0, 2, 2, pt(0, 35, 0), 25, pt(0, -10, 0), 25, 5}, part_table_copy(k83), false, {}};
    return true;
  }
  if (cls == 3 && kind == 1) {
    *out = {17,
            {0, 3, 2, pt(-6, 0, 0), 14, pt(-4, 0, 58), 14, 5},
            part_table_copy(kRoomA),
            true,
            {{-6, -1.9f, 8.5f, 1}, {-2.1f, -1.5f, 72, 1}}};
    return true;
  }
  if (cls == 3 && kind == 8) {
    *out = {
        8, {0, 3, 2, pt(-7, 0, 20), 20, pt(-7, 0, 100), 20, 5}, part_table_copy(kNpc08), false, {}};
    return true;
  }
  // Both kinds share the volume and trail and differ only in the table: 0x1e takes EnemyB, 0x07
  // takes WpA8.
  if (cls == 2 && (kind == 0x07 || kind == 0x1e)) {
    *out = {26,
            {0, 3, 2, pt(-10, 0, 14), 12, pt(-15, 0, 62), 12, 2},
            wpa::table(kind == 0x1e ? wpa::Table::EnemyB : wpa::Table::WpA8),
            true,
            {{-10.29f, 0, 5, 1}, {-15.39f, 0, 74, 1}}};
    return true;
  }
  if (cls == 2 && ((kind >= 0x21 && kind <= 0x24) || kind == 0x2f)) {
    *out = {12,
            {0, 3, 2, pt(0, 0, 20), 17, pt(0, 0, 55), 17, 2},
            wpa::table(wpa::Table::WpA8),
            false,
            {}};
    return true;
  }
  // Class 2 owners without a volume still get a table for their window; owners of other classes
  // get null.
  out->table = cls == 2 ? wpa::table(wpa::Table::WpA8) : nullptr;
  return false;
}

void strike_init(PartObject* p) {
  GameObject* owner = init_common(p, kInitFlags, false);
  if (p->hits_taken != 0 || owner == nullptr) {
    end(p);
    return;
  }
  StrikeVolume s{};
  // Keeps the answer of strike_of for strike_main: 1 when a volume was set up, 0 when only the
  // window runs.
  p->sub_state = strike_of(p, &s) ? 1 : 0;
  if (p->sub_state) {
    part_volume_setup(p, s.volume, part_joint_frame(owner, s.joint));
    if (s.trail) {
      p->trail_points = emu::cptr<Vec4>(part_console_copy(s.edge, sizeof s.edge));
      p->effect_flag = 0;
      p->trail_mask = 1;
      fx07_spawn_part_trails(p, 0, 1, 0x9a);
    }
  }
  p->attack_table = emu::cptr<AttackRecord>(emu::to_addr(s.table));
}

void strike_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->class_id == 4 || p->hits_taken != 0 || p->hits_dealt != 0 ||
      ending(owner)) {
    p->effect_flag = 0;
    end(p);
    return;
  }
  const uint32_t mask = p->kind == 0x83 ? kKeyKick : kKeyStrike;
  const uint32_t keys = part_motion_flags(owner->motion_links.motion_current.get());
  // The row follows the owner's current attack, so it is asked for on each call instead of being
  // fixed at init.
  part_hit_window(p, keys, mask, p->attack_table.get(), part_owner_attack_row(owner));
  // An owner that gives the strike no volume still runs its window, harmlessly.
  if (p->sub_state == 0) hit_volume_deactivate_all(p);
  p->effect_flag = (keys & mask) ? 1 : 0;
  // State 0 waits for the window and state 1 waits for it to close. Flags of 0, then 0x80000000,
  // then 0 keep the part waiting, move it to state 1 and then end it, so one part covers one
  // window.
  if (p->state == 0) {
    if (keys & mask) p->state = 1;
  } else if (!(keys & mask)) {
    p->effect_flag = 0;
    end(p);
  }
}

}  // namespace

void wp70_run(GameObject* o) { part_kind_step(o, wp70_init, wp70_main); }
void wp71_run(GameObject* o) { part_kind_step(o, wp71_init, wp71_main); }
void wp73_run(GameObject* o) { part_kind_step(o, wp73_init, wp73_main); }
void wp74_run(GameObject* o) { part_kind_step(o, wp74_init, wp74_main); }
void wp76_run(GameObject* o) { part_kind_step(o, wp76_init, wp76_main); }
void wp78_run(GameObject* o) { part_kind_step(o, wp78_init, wp78_main); }
void wp79_run(GameObject* o) { part_kind_step(o, wp79_init, wp79_main); }
void wp7c_run(GameObject* o) { part_kind_step(o, wp7c_init, wp7c_main); }
void wp80_run(GameObject* o) { part_kind_step(o, wp80_init, wp80_main); }
void wp82_run(GameObject* o) { part_kind_step(o, wp82_init, wp82_main); }
// This and the next function share one init and main; strike_of tells 0x83 apart by the part's
// kind and the rest by the owner.
void wp83_run(GameObject* o) { part_kind_step(o, strike_init, strike_main); }
void wp88_run(GameObject* o) { part_kind_step(o, strike_init, strike_main); }

// One step of the push: 0 while it goes on, 1 when it is finished. A null player, or a sub_state
// other than 0 or 1, also gives 0 without moving anyone.
int32_t wp79_grab_step(GameObject* player) {
  if (player == nullptr) return 0;
  player->countdown = kPushGuard;
  if (player->sub_state == 0) push_begin(player);
  if (player->sub_state != 1) return 0;
  // With the wall at x 2000 the limit is 1692. A player at 1750 steps to 1734 and is pulled to
  // 1692, then goes to 1676 and 1660, which still counts as going on, and finishes at 1644.
  // Without a wall object only the steps apply.
  player->position.x -= kPushStep;
  if (const GameObject* wall = obj_find(kWallClass, kWallKind, 0))
    if (player->position.x > wall->position.x - kPushRoom)
      player->position.x = wall->position.x - kPushRoom;
  player->prev_position.x = kPushPrevX;
  if (player->position.x >= kPushEndX) return 0;
  if (const auto end = part_world().player_interact_end) end(player, kPushNextState);
  player->sphere_flags &= ~kNoSpheres;
  player->countdown = kPushEndGuard;
  return 1;
}

PartObject* wp7c_create_for(GameObject* owner) {
  PartObject* p = part_spawn(owner, 0x7c, 0, 0, 0, 0);
  if (p == nullptr) return nullptr;
  // The owner must be in place before the part first runs: without one its init cannot place the
  // frame and its main ends it. A failed spawn returns null to the caller.
  p->owner = owner;
  return p;
}
