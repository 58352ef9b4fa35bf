// Kind 0xa0: the foot soldier's blade, hung on its hand bone; it strikes in its owner's attack
// frames and tells its owner when it struck the player.
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wpa_internal.h"
#include "game/part/wpa_parts.h"

namespace {

constexpr uint8_t kHandBone = 17;
constexpr float kHandX = -8.4f, kHandY = -3.6f;
// Both bits are required: an owner that is visible but not active hides the blade too.
constexpr uint32_t kShownWhile = kObjActive | kObjVisible;
// Bit of the first word of the owner's work area: its weapon struck the player.
constexpr uint32_t kOwnerStruckPlayer = 0x2;

constexpr wpa::Volume kBlade{4, 3, {0, 0, -20, 1}, 21.0f, {0, 0, 139, 1}, 25.0f};
constexpr Vec4 kTrailEdge[2] = {{0, 0, 40, 1}, {0, 0, 160, 1}};

void init(PartObject* p) {
  p->flags |= kObjCameraTest;
  GameObject* owner = p->owner.get();
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  Model* pm = p->model.get();
  MotionController* c = owner != nullptr ? owner->motion_links.motion.get() : nullptr;
  // Without the owner's controller or either model the blade is not hung on the hand, but the rest
  // of the setup still runs.
  if (c != nullptr && om != nullptr && pm != nullptr)
    motion_attach_to_bone(c, pm, om->joint_count, 0, om, kHandBone, kHandX, kHandY, 0.0f, 0, 0, 0);
  wpa::volume_setup(p, wpa::joint_frame(p, 0), kBlade);
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kTrailEdge, sizeof kTrailEdge));
  fx07_spawn_part_trails(p, 0, 1, 0);
  p->attack_table = wpa::table(wpa::Table::Em00Weapon);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

// Sets its bit in the owner's first work word and leaves the others alone. The last test matters
// when there is no player: a null struck pointer would then equal the null player and count as a
// hit.
void tell_owner(PartObject* p, GameObject* owner) {
  if (p->hits_dealt == 0 || p->struck.get() != obj_player() || obj_player() == nullptr) return;
  if (uint8_t* work = owner->extra_work.get())
    *reinterpret_cast<uint32_t*>(work) |= kOwnerStruckPlayer;
}

void main_step(PartObject* p) {
  GameObject* owner = part_owner_listed(p);
  if (owner == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // Unlike the missing owner above, this case does not return: the owner can still be read, so
  // visibility, hit window and report are handled once more in this step.
  if (owner->routine == kRoutineEnd || owner->routine == kRoutineFree)
    part_go_routine(p, kRoutineEnd);
  if ((owner->flags & kShownWhile) == kShownWhile)
    p->flags |= kObjVisible;
  else
    p->flags &= uint16_t(~kObjVisible);
  // One word of motion flags drives both the hit window and the trail, which keeps them on the
  // same motion frame.
  const uint32_t keys = part_motion_flags(owner->motion_links.motion_current.get());
  part_hit_window(p, keys, kMotionAttackWindow, p->attack_table.get(),
                  part_owner_attack_row(owner));
  p->effect_flag = (keys & kMotionEffectWindow) ? 1 : 0;
  tell_owner(p, owner);
}

}  // namespace

void wpa0_run(GameObject* part) { part_kind_step(part, init, main_step); }
