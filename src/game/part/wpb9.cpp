// Kind 0xb9: em06's three body volumes on its joints 13, 20 and 21. Action 6 strikes with the
// joint-13 volume alone, every other action with the joint-20 and joint-21 volumes.
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpb_parts.h"

namespace {

// Three strike volumes ride on joints of the owner's model and open while the owner's motion
// carries the window flag. The init step builds them shut, points the part at the shared attack
// rows and registers the frame hook that keeps the volumes on their joints. Each main step then
// reads the owner's attack row, lets the hit window act on the whole set, and shuts the volumes
// that the current action does not use.
constexpr uint8_t kHit = 3;
constexpr uint32_t kWindow = 0x8000000;
constexpr uint8_t kShoulderAction = 6;
// Lies outside the attack table's keys, which run from 0 to 26, so a part that has not yet run a
// main step cannot seem to hold an action.
constexpr uint8_t kNoAction = 0xff;

struct BodyVolume {
  uint32_t joint;
  PartVolume v;
};
// The first number of each volume is its slot, the index main_step passes to part_volume_set: slot
// 0 is joint 13, slot 1 joint 20 and slot 2 joint 21. Reordering the slots means changing
// main_step too.
constexpr BodyVolume kVolumes[3] = {
    {13, {0, 1, 3, {0, -15, 0, 1}, 70, {0, 0, 0, 1}, 0, kHit, 2}},
    {20, {1, 1, 3, {0, -15, 0, 1}, 60, {0, 0, 0, 1}, 0, kHit, 2}},
    {21, {2, 1, 3, {30, -15, 0, 1}, 50, {0, 0, 0, 1}, 0, kHit, 2}},
};

void volumes_follow(GameObject* o) { part_hit_volumes_update(static_cast<PartObject*>(o)); }

void init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  for (const BodyVolume& b : kVolumes)
    part_volume_setup(p, b.v, part_joint_frame(p->owner.get(), b.joint));
  p->attack_table = em06_flail_table();
  p->frame_hook = obj_code_register(volumes_follow);
  part_attack_load(p, &p->attack, p->attack_table.get(), 0);
  // Row 0 was loaded just above; shutting the volumes keeps it from striking before main_step has
  // read the owner's real action.
  hit_volume_deactivate_all(p);
  p->routine = kRoutineMain;
  p->number = kNoAction;
}

void main_step(PartObject* p) {
  GameObject* owner = part_owner_listed(p);
  if (owner == nullptr || owner == p || wpen::ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const uint8_t action = part_owner_attack_row(owner);
  p->number = action;
  const MotionController* c = owner->motion_links.motion_current.get();
  // Without a motion there are no flags to test, so the volumes keep the state of the last step.
  if (c == nullptr) return;
  part_hit_window(p, part_motion_flags(c), kWindow, p->attack_table.get(), action);
  // Has to come after part_hit_window, which is not told which volumes belong to the action.
  // Action 6 shuts slots 1 and 2 and leaves slot 0 to the window; action 4 shuts slot 0 and leaves
  // the other two.
  if (action == kShoulderAction) {
    part_volume_set(p, 1, false);
    part_volume_set(p, 2, false);
  } else {
    part_volume_set(p, 0, false);
  }
}

}  // namespace

void wpb9_run(GameObject* part) { part_kind_step(part, init, main_step); }

AttackRecord* em06_flail_table() {
  static constexpr AttackRecord kRows[] = {
      {0, 4, 250, 10, 30, 4, 4, 5, 15, 0x15000602, 0x10, 0x10},
      {1, 8, 290, 12, 30, 6, 6, 6, 4, 0x15000602, 0x10, 0x10},
      {2, 5, 220, 10, 30, 4, 5, 5, 16, 0x15000602, 0x10, 0x10},
      {3, 4, 250, 10, 30, 4, 5, 5, 15, 0x15000602, 0x10, 0x10},
      {4, 6, 180, 10, 30, 5, 6, 5, 1, 0x23000602, 0x8, 0},
      {5, 4, 180, 10, 30, 5, 5, 5, 1, 0x23000602, 0x8, 0},
      {6, 5, 220, 14, 30, 5, 5, 6, 15, 0x28000602, 0x400, 0x10},
      {7, 8, 280, 10, 30, 5, 6, 7, 4, 0x15000602, 0x10, 0x10},
      {8, 8, 190, 8, 30, 5, 6, 6, 1, 0x15000602, 0x10, 0x10},
      {9, 6, 160, 10, 30, 5, 6, 5, 15, 0x23000602, 0x8, 0},
      {10, 5, 180, 10, 30, 4, 5, 5, 16, 0x15000602, 0x8, 0x10},
      {11, 4, 230, 10, 30, 4, 4, 5, 15, 0x15000602, 0x10, 0x10},
      {12, 8, 190, 8, 30, 5, 6, 5, 1, 0x15000602, 0x10, 0x10},
      {13, 6, 160, 10, 30, 5, 6, 5, 1, 0x23000602, 0x8, 0},
      {14, 5, 180, 10, 30, 4, 5, 5, 16, 0x15000602, 0x10, 0x10},
      {15, 4, 180, 10, 30, 4, 4, 5, 16, 0x15000602, 0x8, 0x10},
      {16, 8, 200, 8, 30, 5, 6, 6, 4, 0x15000602, 0x10, 0x10},
      {17, 4, 180, 10, 30, 4, 4, 5, 1, 0x15000602, 0x10, 0x10},
      {18, 8, 200, 8, 30, 5, 6, 6, 16, 0x15000602, 0x10, 0x10},
      {19, 6, 160, 10, 30, 5, 6, 6, 15, 0x23000602, 0x8, 0},
      {20, 5, 200, 10, 30, 4, 5, 5, 16, 0x15000602, 0x8, 0x10},
      {21, 4, 180, 10, 30, 4, 4, 5, 1, 0x15000602, 0x10, 0x10},
      {22, 4, 180, 10, 30, 4, 4, 5, 1, 0x15000602, 0x10, 0x10},
      {23, 4, 160, 10, 30, 5, 6, 6, 1, 0x23000602, 0x8, 0},
      {24, 4, 160, 10, 30, 5, 6, 6, 1, 0x23000602, 0x8, 0},
      {25, 4, 180, 10, 30, 4, 4, 5, 1, 0x15000602, 0x10, 0x10},
      {26, 4, 240, 12, 30, 4, 5, 5, 15, 0x15000602, 0x10, 0x10},
      kAttackEnd,
  };
  return part_table_copy(kRows);
}
