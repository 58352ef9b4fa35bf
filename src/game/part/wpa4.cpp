// Kind 0xa4: the arm volumes of em01 and em32. Under em32 a pair of them, key 0 on joint 24 and
// key 1 on joint 27, takes turns by the owner's action.
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wpa_internal.h"
#include "game/part/wpa_parts.h"

namespace {

constexpr uint8_t kEm32 = 0x32;
constexpr uint32_t kArmJoint = 24, kOtherArmJoint = 27;

constexpr wpa::Volume kEm32Arm{1, 1, {-25, 0, 0, 1}, 20.0f, {25, 0, 0, 1}, 20.0f};
constexpr wpa::Volume kEm01Arm{3, 3, {0, 0, 6, 1}, 15.0f, {-58, 0, 6, 1}, 15.0f};
constexpr wpa::Volume kEm32OtherArm{1, 1, {25, 0, 0, 1}, 20.0f, {25, 0, 0, 1}, 20.0f};

bool under_em32(const PartObject* p) { return p->owner_kind == kEm32; }

// Actions 5 and 7 strike with the other arm.
bool other_arm_action(uint32_t code) { return code == 5 || code == 7; }

void init(PartObject* p) {
  p->flags |= kObjCameraTest;
  const GameObject* owner = p->owner.get();
  if (p->part_key == 0)
    wpa::volume_setup(p, wpa::joint_frame(owner, kArmJoint), under_em32(p) ? kEm32Arm : kEm01Arm);
  else if (p->part_key == 1)
    wpa::volume_setup(p, wpa::joint_frame(owner, kOtherArmJoint), kEm32OtherArm);
  const bool em32_table = p->part_key == 1 || (p->part_key == 0 && under_em32(p));
  p->attack_table = wpa::table(em32_table ? wpa::Table::Em32Arm : wpa::Table::Em01Arm);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

void main_step(PartObject* p) {
  if (p->part_key > 1) return;
  part_routine_main(p);
  if (!under_em32(p) || p->routine != kRoutineMain) return;
  const GameObject* owner = part_owner_listed(p);
  if (owner == nullptr) return;
  const bool other = other_arm_action(part_owner_attack_row(owner));
  if ((p->part_key == 0) == other) hit_volume_deactivate_all(p);
}

}  // namespace

void wpa4_run(GameObject* part) { part_kind_step(part, init, main_step); }
