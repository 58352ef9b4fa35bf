// Kinds 0xa1 and 0xa8: a strike on the owner's joint 19 opened by motion bit 27, and a held
// weapon with a trail that strikes in the owner's attack frames.
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wpa_internal.h"
#include "game/part/wpa_parts.h"

namespace {

constexpr uint32_t kStrikeBone = 19;
constexpr uint32_t kStrikeWindow = 0x8000000;
constexpr uint32_t kFlagsShown = kObjVisible | kObjCameraTest;

constexpr wpa::Volume kStrike{1, 1, {0, 0, 0, 1}, 35.0f, {0, 0, 0, 1}, 35.0f, 2};
// The far end at z 62 plus the radius of 12 reaches 74, the z of the trail's tip, so the drawn
// edge and the striking reach agree there.
constexpr wpa::Volume kWeapon{3, 3, {-10, 0, 14, 1}, 12.0f, {-15, 0, 62, 1}, 12.0f};
constexpr Vec4 kTrailEdge[2] = {{-10.29f, 0, 5, 1}, {-15.39f, 0, 74, 1}};
constexpr uint8_t kTrailAnchor = 0x9a;

void wpa1_init(PartObject* p) {
  p->flags |= kFlagsShown;
  // The volume hangs on a joint of the owner's model, not of the part's, which is why the main
  // step checks the owner before it does anything else.
  wpa::volume_setup(p, wpa::joint_frame(p->owner.get(), kStrikeBone), kStrike);
  p->routine = kRoutineMain;
}

void wpa1_main(PartObject* p) {
  GameObject* owner = part_owner_listed(p);
  if (owner == nullptr || owner->routine == kRoutineEnd || owner->routine == kRoutineFree) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  part_hit_window(p, part_motion_flags(owner->motion_links.motion_current.get()), kStrikeWindow,
                  wpa::table(wpa::Table::WpA1), part_owner_attack_row(owner));
  // No frame hook is registered for this kind, so the volume has to be brought up to the joint
  // here on each step.
  hit_volume_update(p);
}

// Later frames go to the shared part_routine_main, so whatever is particular to this weapon, its
// volume, trail edge, attack table and frame hook, has to be in place when this returns.
void wpa8_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  wpa::volume_setup(p, wpa::joint_frame(p, 0), kWeapon);
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kTrailEdge, sizeof kTrailEdge));
  fx07_spawn_part_trails(p, 0, 1, kTrailAnchor);
  p->attack_table = wpa::table(wpa::Table::WpA8);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

}  // namespace

void wpa1_run(GameObject* part) { part_kind_step(part, wpa1_init, wpa1_main); }
void wpa8_run(GameObject* part) { part_kind_step(part, wpa8_init, part_routine_main); }
