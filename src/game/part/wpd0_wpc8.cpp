// The held blades and body volumes of em0f, the em13 family, em15, em16 and em1b.
#include "game/part/wpd0_wpc8.h"

#include "class/c_model.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wp_owner_keys.h"

namespace {

constexpr uint8_t kHit = 2;
constexpr uint32_t kWindowA = 0x80000000, kWindowB = 0x8000000;
constexpr uint32_t kTrailA = 0x40000000, kTrailB = 0x10;
constexpr uint32_t kStreamPaced = 0x40000000;
// Values for effect_flag: the first selects the standing trail set up at init, the second is used
// while a window trail runs.
constexpr uint8_t kTrailStanding = 1, kTrailWindow = 2;

constexpr AttackRecord kEm13Blade[] = {
    {0, 5, 180, 10, 10, 5, 5, 2, 1, 0x2c001302, 0x8, 0},
    {1, 4, 160, 6, 10, 4, 4, 2, 1, 0x28001302, 0, 0},
    {32, 4, 120, 8, 10, 4, 4, 2, 1, 0x28001302, 0, 0},
    {33, 6, 120, 8, 10, 4, 4, 2, 1, 0x2a001302, 0, 0},
    {34, 8, 180, 12, 10, 4, 4, 3, 1, 0x2a001302, 0x8, 0},
    kAttackEnd,
};
constexpr AttackRecord kEm14Blade[] = {
    {0, 5, 180, 10, 10, 5, 5, 2, 1, 0x2c001402, 0x8, 0},
    {1, 4, 160, 6, 10, 4, 4, 2, 1, 0x28001402, 0, 0},
    {32, 4, 120, 8, 10, 4, 4, 2, 1, 0x28001402, 0, 0},
    {33, 6, 120, 8, 10, 4, 4, 2, 1, 0x2a001402, 0, 0},
    {34, 8, 180, 12, 10, 4, 4, 3, 1, 0x2a001402, 0x8, 0},
    kAttackEnd,
};
constexpr AttackRecord kEm2eBlade[] = {
    {0, 5, 220, 8, 10, 5, 5, 2, 1, 0x2c001402, 0x8, 0},
    {1, 4, 200, 6, 10, 4, 4, 2, 1, 0x28001402, 0, 0},
    {32, 4, 120, 6, 10, 4, 4, 2, 1, 0x28001402, 0, 0},
    {33, 6, 120, 6, 10, 4, 4, 2, 1, 0x2a001402, 0, 0},
    {34, 8, 170, 6, 10, 4, 4, 4, 1, 0x2a001402, 0x8, 0},
    kAttackEnd,
};
constexpr AttackRecord kEm15Weapon[] = {
    {0, 8, 60, 0, 10, 4, 4, 1, 0, 0x29001502, 0x8, 16},
    {1, 6, 30, 0, 4, 4, 4, 1, 0, 0x29001502, 0, 16},
    {2, 4, 40, 0, 4, 4, 4, 1, 0, 0x29001502, 0, 16},
    kAttackEnd,
};
constexpr AttackRecord kEm16Weapon[] = {
    {0, 2, 60, 0, 10, 4, 4, 1, 0, 0x29001602, 0x8, 16},
    {1, 6, 30, 0, 4, 4, 4, 1, 0, 0x29001602, 0, 16},
    kAttackEnd,
};
constexpr AttackRecord kEm0fBody[] = {
    {0, 5, 140, 8, 10, 0, 0, 2, 1, 0x20000f02, 0x8, 0},
    {1, 8, 170, 12, 30, 0, 0, 2, 4, 0x21000f02, 0x8, 0},
    kAttackEnd,
};
constexpr AttackRecord kEm1bArm[] = {
    {0, 1, 200, 8, 10, 5, 5, 3, 1, 0x37001b02, 0, 0},
    {1, 9, 230, 8, 10, 5, 5, 4, 1, 0x37001b02, 0x8, 0},
    {2, 6, 180, 8, 10, 5, 5, 3, 1, 0x37001b02, 0x8, 0},
    {3, 5, 270, 12, 30, 5, 5, 5, 16, 0x3a001b02, 0x8, 16},
    {4, 8, 280, 8, 10, 5, 6, 4, 1, 0x37001b02, 0x8, 0},
    {32, 7, 150, 6, 10, 4, 5, 2, 0, 0x37001b02, 0, 0},
    {33, 3, 140, 6, 10, 4, 5, 3, 1, 0x37001b02, 0, 0},
    {34, 9, 200, 14, 10, 5, 6, 5, 15, 0x37001b02, 0x8, 0},
    {0x80, 1, 260, 8, 10, 5, 5, 3, 1, 0x37001b02, 0x8, 0},
    {0x81, 9, 290, 8, 10, 5, 5, 4, 1, 0x37001b02, 0x8, 0},
    {0x82, 6, 250, 8, 10, 5, 5, 3, 1, 0x37001b02, 0x8, 0},
    {0x83, 5, 330, 12, 30, 5, 5, 5, 16, 0x3a001b02, 0x10, 16},
    {0x84, 8, 350, 8, 10, 5, 6, 4, 1, 0x37001b02, 0x10, 16},
    {0xa0, 7, 190, 6, 10, 4, 5, 2, 1, 0x37001b02, 0, 0},
    {0xa1, 3, 180, 6, 10, 4, 5, 3, 1, 0x37001b02, 0, 0},
    {0xa2, 9, 250, 14, 10, 5, 6, 5, 1, 0x37001b02, 0x8, 0},
    {0xa3, 5, 300, 12, 10, 5, 5, 5, 16, 0x37001b02, 0x10, 16},
    {0xb0, 3, 380, 20, 10, 5, 6, 6, 16, 0x37001b02, 0x400, 16},
    {0xb1, 1, 380, 20, 10, 5, 6, 6, 16, 0x37001b02, 0x400, 16},
    {0xc0, 8, 380, 16, 10, 5, 6, 5, 15, 0x37001b02, 0x10, 16},
    {0xc1, 5, 280, 16, 10, 5, 6, 5, 16, 0x3a001b02, 0x10, 16},
    kAttackEnd,
};

void volumes_follow(GameObject* o) { part_hit_volumes_update(static_cast<PartObject*>(o)); }
const Mat4* owner_joint(const PartObject* p, uint32_t j) {
  return part_joint_frame(p->owner.get(), j);
}
// A missing owner counts as ended, so callers still have to test for null before they use it.
bool ended(const GameObject* o) { return o == nullptr || wpen::ending(o); }

// ---- 0xd0, 0xdd, 0xe0: the em13 family's blade

struct BladeSetup {
  uint8_t owner_kind;
  Vec4 offset;
  float reach;  // volume 0's end on Z
  float edge;   // the trail edge's end on Z
  const AttackRecord* table;
  // Kept beside the pointer because the array's size is lost once the table is held as a pointer,
  // and the copy needs it.
  uint32_t table_bytes;
  uint8_t window_trail;
};
constexpr BladeSetup kBlades[] = {
    {0x13, {-7, -2, 12, 1}, 65, 90, kEm13Blade, sizeof kEm13Blade, 21},
    {0x14, {-14.5f, -2.8f, 12, 1}, 85, 107, kEm14Blade, sizeof kEm14Blade, 22},
    {0x2e, {-7, -2, 12, 1}, 65, 90, kEm2eBlade, sizeof kEm2eBlade, 25},
};
constexpr uint8_t kBladeBone = 17;
constexpr uint32_t kNumberShows = 1, kNumberHides = 2;
constexpr uint32_t kModelShowClear = 0x1 | 0x8;

// Null for an owner kind without a row; both the init and the main function have to handle that.
const BladeSetup* blade_setup(const PartObject* p) {
  for (const BladeSetup& b : kBlades)
    if (b.owner_kind == p->owner_kind) return &b;
  return nullptr;
}

void wpd0_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // Set before the lookup so that a blade without a row still reaches its main routine, where the
  // owner can show or hide it.
  p->routine = kRoutineMain;
  const BladeSetup* b = blade_setup(p);
  if (b == nullptr) return;  // no set-up for this owner: the blade stays bare and strikes nothing
  // The blade is hung on the owner's bone first; its volume is then placed in the blade's own
  // joint 0, so it follows the blade and not the owner's joint directly.
  wpkeys::hang_on_bone(p, kBladeBone, b->offset.x, b->offset.y, b->offset.z);
  part_volume_setup(p, {0, 3, 3, {0, 0, 0, 1}, 25, {0, 0, b->reach, 1}, 25, kHit, 1},
                    part_joint_frame(p, 0));
  p->attack_table = emu::to_ptr<AttackRecord>(part_console_copy(b->table, b->table_bytes));
  wpkeys::standing_trail(p, {0, 0, 0, 1}, {0, 0, b->edge, 1}, 0, 0);
  p->frame_hook = obj_code_register(volumes_follow);
}

void wpd0_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  // The owner's number works as a command: 1 shows the blade, 2 hides it and other values leave it
  // as it was. Nothing changes while the part is held or the system flag is set.
  if (o != nullptr && !(p->flags & kObjEventHeld) && !(g_System.state_a & kStreamPaced)) {
    if (o->number == kNumberShows) {
      p->flags |= kObjVisible;
      if (Model* m = p->model.get()) m->flags &= ~kModelShowClear;
    } else if (o->number == kNumberHides) {
      p->flags &= uint16_t(~kObjVisible);
    }
  }
  part_routine_main(p);
  // Checked after part_routine_main because that call may have moved the part to another routine,
  // and an ending blade must not start a trail.
  if (o == nullptr || p->routine != kRoutineMain) return;
  const BladeSetup* b = blade_setup(p);
  if (b == nullptr || !(wpkeys::keys_now(o) & kTrailB)) return;
  p->effect_flag = kTrailWindow;
  // keys_now has the bit but keys does not, so the swing has just begun. The trail is spawned on
  // that frame alone, while effect_flag is set on each frame the bit stays on.
  if (!(wpkeys::keys(o) & kTrailB)) fx07_spawn_part_trails(p, b->window_trail, 1, 0);
}

// ---- 0xd4: em15's weapon

void wpd4_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  wpkeys::hang_on_bone(p, 12, -4.2f, -0.85f, 13);
  part_volume_setup(p, {0, 2, 1, {0, 0, 0, 1}, 25, {0, 0, 45, 1}, 25, kHit, 1},
                    part_joint_frame(p, 0));
  wpkeys::standing_trail(p, {0, 0, 0, 1}, {0, 0, 60, 1}, 0, 0);
  p->attack_table = part_table_copy(kEm15Weapon);
  p->frame_hook = obj_code_register(volumes_follow);
  p->routine = kRoutineMain;
}

// ---- 0xd6: em16's weapon volume

constexpr uint8_t kEm16Anchor = 0x9d;

void wpd6_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // Unlike the held blades, this volume sits directly on the owner's joint 19 and runs 55 units
  // down its Y axis; the trail edge has the same length.
  part_volume_setup(p, {0, 3, 2, {0, 0, 0, 1}, 15, {0, -55, 0, 1}, 15, kHit, 1},
                    owner_joint(p, 19));
  wpkeys::standing_trail(p, {0, 0, 0, 1}, {0, -55, 0, 1}, 0, kEm16Anchor);
  p->attack_table = part_table_copy(kEm16Weapon);
  p->frame_hook = obj_code_register(volumes_follow);
  p->routine = kRoutineMain;
}

// ---- 0xe2: em0f's body volumes

constexpr uint32_t kEm0fJoints[4] = {6, 7, 8, 17};

void wpe2_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // Four volumes, one for each joint, each using its own index. Start and end are the same point,
  // so each is a ball of radius 25. No frame hook is registered; wpe2_main updates them itself.
  for (uint8_t i = 0; i < 4; ++i)
    part_volume_setup(p, {i, 1, 1, {0, 0, 0, 1}, 25, {0, 0, 0, 1}, 25, kHit, 2},
                      owner_joint(p, kEm0fJoints[i]));
  p->routine = kRoutineMain;
}

// Sent to its end when the owner ends, but this frame's window still runs.
void wpe2_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  if (ended(o)) part_go_routine(p, kRoutineEnd);
  // Only a missing owner stops here. One that is ending but still present supplies the keys and
  // attack row for this last window.
  if (o == nullptr) return;
  part_hit_window(p, wpkeys::keys(o), kWindowA, part_table_copy(kEm0fBody),
                  part_owner_attack_row(o));
  hit_volume_update(p);
}

// ---- 0xc8: em1b's arm blades

struct ArmSetup {
  uint32_t joint;
  PartVolume volume;
  Vec4 edge_a, edge_b;
  uint8_t anchor;
  uint32_t window, trail;
};
constexpr ArmSetup kArms[2] = {
    {17,
     {0, 3, 1, {5, 0, 0, 1}, 30, {-60, 0, 0, 1}, 30, kHit, 1},
     {-6, 0, 0, 1},
     {-80, 0, 0, 1},
     0x91,
     kWindowA,
     kTrailA},
    {22,
     {0, 3, 1, {-5, 0, 0, 1}, 30, {60, 0, 0, 1}, 30, kHit, 1},
     {6, 0, 0, 1},
     {80, 0, 0, 1},
     0x96,
     kWindowB,
     kTrailB},
};
constexpr uint8_t kArmTrail = 23, kArmWindowTrail = 24;
constexpr uint8_t kWindowHitstop = 0x2;    // window flag bit 1: the owner is in hit-stop
constexpr uint8_t kOwnerSwingTrail = 0x1;  // bit 0 of the owner's work byte 1

// Key 0 is the first arm; any other key is the second, so the index can't leave the table.
const ArmSetup& arm(const PartObject* p) { return kArms[p->part_key == 0 ? 0 : 1]; }

void wpc8_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  const ArmSetup& a = arm(p);
  part_volume_setup(p, a.volume, owner_joint(p, a.joint));
  wpkeys::standing_trail(p, a.edge_a, a.edge_b, kArmTrail, a.anchor);
  p->frame_hook = obj_code_register(volumes_follow);
  p->routine = kRoutineMain;
}

// Without a work block the answer is no, and the arm falls back to the standing trail.
bool swing_trail(const GameObject* o) {
  const uint8_t* w = o->extra_work.get();
  return w != nullptr && (w[1] & kOwnerSwingTrail) != 0;
}

// Mirrors the owner's hit-stop into the part, runs the hit window, then works out the trail afresh
// from this frame's keys and the previous ones.
void wpc8_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  if (ended(o)) part_go_routine(p, kRoutineEnd);
  if (o == nullptr) return;
  const uint32_t now = wpkeys::keys_now(o), before = wpkeys::keys(o);
  // Set or cleared on each frame, so the bit can't outlast the owner's hit-stop.
  if (o->hit_stop != 0)
    p->effect_state |= kWindowHitstop;
  else
    p->effect_state &= uint8_t(~kWindowHitstop);
  // Cleared first so that the trail goes off by itself when none of the cases below applies.
  p->effect_flag = 0;
  const ArmSetup& a = arm(p);
  part_hit_window(p, now, a.window, part_table_copy(kEm1bArm), part_owner_attack_row(o));
  // With the trail bit on, the owner's work byte chooses between the standing trail and a window
  // trail, and the latter is spawned only on the frame the bit appears.
  if (now & a.trail) {
    if (!swing_trail(o)) {
      p->effect_flag = kTrailStanding;
    } else {
      p->effect_flag = kTrailWindow;
      if (!(before & a.trail)) fx07_spawn_part_trails(p, kArmWindowTrail, 1, a.anchor);
    }
  } else if (before & a.trail) {
    p->effect_flag = kTrailStanding;
  }
}

}  // namespace

void wpd0_run(GameObject* part) { part_kind_step(part, wpd0_init, wpd0_main); }
// This kind and 0xd6 need no main of their own: what sets them apart is all laid down in their
// init functions, and part_routine_main does the rest.
void wpd4_run(GameObject* part) { part_kind_step(part, wpd4_init, part_routine_main); }
void wpd6_run(GameObject* part) { part_kind_step(part, wpd6_init, part_routine_main); }
void wpe2_run(GameObject* part) { part_kind_step(part, wpe2_init, wpe2_main); }
void wpc8_run(GameObject* part) { part_kind_step(part, wpc8_init, wpc8_main); }
