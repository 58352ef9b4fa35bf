// Kind sb01's init and main: the body, the weapon from the placement, and in variant 2 the
// placement's pose, started once and then only kept.
#include "game/player/sb01.h"

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "game/object/collision_probe.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/player/player_motion.h"
#include "game/player/player_state_util.h"
#include "game/player/sb_body.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"

namespace {

// Sets a character up along one of two paths and then runs its frame. A hidden one (kObjEventHeld
// set) arms itself from the weapon kind already in its block, while a placed one copies weapon,
// level and pose word from its placement. In the pose variant the main starts that pose once,
// latched by step, and keeps it going; the model groups are updated each frame in either case.
constexpr uint16_t kInitFlags = 0x46;
constexpr uint32_t kCollideStill = 3;
constexpr uint32_t kCollisionMask = 0x10001100;
constexpr uint32_t kVolumeHitKind = 4;
constexpr uint8_t kPoseVariant = 2;
constexpr uint32_t kPoseFlags = 0x850;

void bind_model(SbWork* w) {
  MotionController* c = w->motion_links.motion.get();
  if (Model* m = w->model.get(); c && m) motion_bind_model(c, m, 0);
}

}  // namespace

Sb01Work* sb01_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb01Work>(o->extra_work.addr) : nullptr;
}

void sb01_init(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  // Read before kInitFlags is merged in, so the choice of path rests on the flags the object came
  // with.
  const bool hidden = (w->flags & kObjEventHeld) != 0;
  w->flags |= kInitFlags;
  b->collide_flags = 0;
  b->hit_state = 0;
  w->busy = 0;
  w->sb.use_home = 0;
  if (hidden) bind_model(w);
  sb00_body_setup(w, kSb01Body, kVolumeHitKind);
  if (PointChain* chains = w->point_chains.get()) pchain_set_presettle(chains, 0);
  if (hidden) {
    sb_model_groups_update(w);
    b->collide_flags = kCollideStill;
    // The hidden path resets the level but leaves weapon_kind as it found it.
    b->weapon_level = 0;
    sb_children_quiet(w);
    obj_set_order_byte(w, 1);
    sb01_weapon_setup(w, b->weapon_kind, b->weapon_level);
    return;
  }
  obj_set_order_byte(w, 1);
  sb_model_groups_update(w);
  if (CollisionBody* body = w->body.get()) collision_set_mask(body, kCollisionMask);
  b->weapon_kind = w->sb.place_weapon;
  b->weapon_level = w->sb.place_level;
  // The pose is only stored here; sb01_main starts it on its first frame.
  if (Sb01Work* k = sb01_work(w)) k->pose_motion = w->sb.place_word;
  sb01_weapon_setup(w, b->weapon_kind, b->weapon_level);
}

void sb01_main(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->sub == kPoseVariant) {
    if (w->step == 0) {
      const Sb01Work* k = sb01_work(w);
      const uint32_t pose = k ? k->pose_motion : 0;
      // The lowest bank bit is forced on: a pose word of 0x0210 has bank 2, which becomes 3, and
      // starts motion 0x0310. A missing record counts as 0 and starts 0x0100.
      const uint32_t bank = (pose >> 8) | 1;
      pl_motion_start(w, (bank & 0xff) << 8 | (pose & 0xff), 8, 0, kPoseFlags);
      w->busy = 1;
      sb_block(w)->collide_flags = kCollideStill;
      w->step = 1;
    }
    pl_keep(w);
  }
  sb_model_groups_update(w);
}
