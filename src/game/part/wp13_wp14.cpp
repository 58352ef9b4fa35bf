/*
 * Runs the pistol, the two-handed gun and an inert kind as parts hung on an owner. The pistol's
 * init step hangs a butt volume on the owner's model and sheathes the weapon; its main step then
 * follows the owner, sets the volume by the owner's action code and plays the slide's recoil. The
 * recoil count lives in the part's fade, which wp13_hold_timer_set starts from outside. Drawing
 * and sheathing switch meshes on both models, while wp13_attach_hand moves the pistol between hand
 * and hip. The gun is tied to a hand joint at init and afterwards copies its owner's position.
 */
#include "game/part/wp13_wp14.h"

#include <iterator>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_screen_services.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/part_util.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr const char* kModule = "game\\part\\wp13_wp14";

constexpr uint8_t kClassTwin = 1;
constexpr uint32_t kAttackMask = 0x80000000;
constexpr uint8_t kHitKindWeapon = 5;

// ---- The pistol.
constexpr uint8_t kRecoilFrames = 9;
constexpr uint32_t kRecoilJoint = 1;
constexpr uint32_t kGlassPart = 2;  // drawn in the translucent pass while the pistol is out
constexpr uint32_t kHolsterFull = 17, kHolsterEmpty = 18;  // the owner's mesh parts
constexpr uint8_t kButtRowQuiet = 78;
constexpr uint32_t kHitSound = 0x2d000004;  // the owner's weapon in bits 8-15
constexpr uint32_t kMuzzleColour = 0x63c0ff;
constexpr float kMuzzleRange = 200.0f, kMuzzleIntensity = 50.0f;
constexpr uint32_t kMuzzleLife = 4;
constexpr Vec4 kMuzzle[2] = {{0.0f, 4.4f, 19.0f, 1.0f}, {0.0f, 4.4f, 30.1f, 1.0f}};
constexpr Vec4 kButt{23.0f, 25.0f, 70.0f, 1.0f};
constexpr float kButtRadius = 45.0f;

// The butt strikes, rows by the owner's action code (78-80); row 78 deals no damage.
constexpr AttackRecord kButtRows[] = {
    {79, 5, 0x96, 0, 2, 0, 4, 4, 3, 0xffffffff, 0x440a0, 0},
    {80, 5, 0x96, 0, 2, 0, 4, 4, 3, 0xffffffff, 0x40a0, 0},
    {78, 5, 0, 0, 1, 0, 0, 0, 3, 0xffffffff, 0x642a0, 0},
    kAttackEnd,
};

struct Hand {
  uint8_t bone;
  Vec4 offset;
  int16_t angles[3];
};
constexpr Hand kPistolDrawn{16, {-9.0f, -3.0f, 4.15f, 1.0f}, {1024, 0, 3092}};
constexpr Hand kPistolHolstered{20, {11.3f, -2.0f, 4.5f, 1.0f}, {984, 48, 1033}};

// ---- The gun: its hand joint table.
struct HandJoint {
  uint8_t part_joint;
  uint8_t owner_joint;
  Vec4 offset;
  uint16_t angles[3];
};
// Both rows tie joint 0 of the gun. The row for owner joint 20 is the one for joint 16 with x
// mirrored and the third angle turned by 2048.
constexpr HandJoint kGunJoints[] = {
    {0, 16, {-3.4459f, -1.075f, 6.9723f, 1.0f}, {3072, 2048, 1024}},
    {0, 20, {3.4459f, -1.075f, 6.9723f, 1.0f}, {3072, 2048, 3072}},
};
constexpr uint8_t kGunBone = 16;
constexpr uint32_t kGunHiddenPart = 1;

void mesh_show_all(Model* m, bool shown) {
  for (uint32_t i = 0; i < m->part_count; ++i)
    if (ModelPart* part = model_part(m, i))
      part->flags = shown ? part->flags & ~kPartHidden : part->flags | kPartHidden;
}

// A null model or a part number the model does not have is simply passed over, so callers need not
// check whether the owner has a model or holster meshes.
void mesh_show(Model* m, uint32_t i, bool shown) {
  if (m == nullptr || i >= m->part_count) return;
  if (ModelPart* part = model_part(m, i))
    part->flags = shown ? part->flags & ~kPartHidden : part->flags | kPartHidden;
}

// The pistol out or away: its mesh, its glass and the owner's two holsters.
void holster(PartObject* p, bool drawn) {
  GameObject* owner = p->owner.get();
  // An ending owner takes the pistol with it: no mesh is touched, the volumes go down and the part
  // ends. Drawing or sheathing can therefore end the part as well.
  if (part_owner_ending(owner)) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (Model* m = p->model.get()) {
    // This has to come first, since showing every mesh also clears the glass's hidden flag. The
    // glass is then hidden among the ordinary meshes and marked translucent instead; putting the
    // pistol away takes the mark off again.
    mesh_show_all(m, drawn);
    if (drawn) {
      mesh_show(m, kGlassPart, false);
      if (kGlassPart < m->part_count) model_part_set_translucent(m, kGlassPart);
    } else if (kGlassPart < m->part_count) {
      model_part_clear_translucent(m, kGlassPart);
    }
  }
  // An owner that is the part itself has no holsters to switch. Otherwise the two meshes are set
  // opposite to each other: 17 is shown with the pistol away, 18 with it drawn.
  Model* om = owner && owner != p ? owner->model.get() : nullptr;
  mesh_show(om, kHolsterFull, !drawn);
  mesh_show(om, kHolsterEmpty, drawn);
}

// Puts the pistol away, drops a recoil still running and goes on in the main step without a second
// init, so the volume and hooks set there are kept.
void pistol_area_start(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  wp13_sheathe(p);
  p->fade = 0;
  p->routine = kRoutineMain;
}

void pistol_init(PartObject* p) {
  GameObject* owner = p->owner.get();
  if (part_owner_ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->area_start_hook = obj_code_register(pistol_area_start);
  // The butt volume hangs on the root of the owner's model, not on the pistol, so kButt is a point
  // in the owner's space. Both ends are that same point, which makes the volume a sphere of radius
  // 45. Without an owner model this is reported and the pistol carries on with no volume set up.
  const Mat4* frame = owner && owner != p && owner->model ? &owner->model->root : nullptr;
  if (frame != nullptr && p->hit_volume_count > 0)
    hit_volume_setup(p, 0, 1, 1, frame, kButtRadius, &kButt, kButtRadius, &kButt, kHitKindWeapon,
                     kHitAttacker);
  else
    DbgReportOnce(kModule, __LINE__);
  const PartWorld& w = part_world();
  if (w.weapon_hitstop && owner != nullptr && owner->class_id <= kClassTwin)
    p->hit_reaction = obj_code_register(w.weapon_hitstop);
  wp13_sheathe(p);
  p->fade = 0;
  p->routine = kRoutineMain;
}

void pistol_main(PartObject* p) {
  GameObject* owner = part_weapon_owner(p);
  if (owner == nullptr) return;
  const PartWorld& w = part_world();
  p->position = owner->position;
  const bool character = owner->class_id <= kClassTwin;
  // Hits are applied before this frame's row is chosen below, so the attack id read here is still
  // that of the row that struck. Row 78 stays silent. The owner's weapon fills bits 8-15 of the
  // sound number: weapon 2 gives 0x2d000204.
  if (character && w.weapon_hit_apply && w.weapon_hit_apply(owner, p) != 0 &&
      uint8_t(p->attack.id) != kButtRowQuiet) {
    const uint8_t weapon = w.owner_weapon ? w.owner_weapon(owner) : 0;
    se_request(kHitSound | uint32_t(weapon) << 8, 0, &p->contact_point, 0, 0, 0, 0);
  }
  // While the owner is held in hitstop the step ends here. The recoil stands still with it,
  // because its countdown comes further down.
  if (w.owner_hitstop_prev && w.owner_hitstop_prev(owner) != 0) {
    hit_volume_deactivate_all(p);
    return;
  }
  const uint8_t code = static_cast<const ActorObject*>(owner)->action_code;
  // The action code doubles as the row id in kButtRows. Under any other action the volumes go
  // down, so a strike broken off halfway leaves none of them active.
  if (code >= 78 && code <= 80) {
    // Three rows for the codes 78-80 and the end mark; letting another code in means adding its
    // row and raising this count.
    static_assert(sizeof kButtRows == 4 * sizeof(AttackRecord));
    part_hit_window(p, part_motion_flags(owner->motion_links.motion_current.get()), kAttackMask,
                    part_table_copy(kButtRows), code);
  } else {
    hit_volume_deactivate_all(p);
  }
  // Only the first muzzle's pistol has a slide.
  if (p->number == 0 && p->fade > 0) {
    // The count is lowered before it serves as the index, so a start of 9 reads entries 8 down to
    // 0: 0, -2, -4, -6, -6, -6, -4, -2, 0. The last one puts the slide back in place. A start
    // above 9 would read past the table.
    p->fade = uint16_t(p->fade - 1);
    Model* m = p->model.get();
    if (m != nullptr && kRecoilJoint < m->joint_count)
      model_joint(m, kRecoilJoint)->local.row[3].z = kWp13Recoil[p->fade];
  }
}

// ---- The gun.
void gun_init(PartObject* p) {
  GameObject* owner = p->owner.get();
  if (part_owner_ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  Model* m = p->model.get();
  Model* om = owner && owner != p ? owner->model.get() : nullptr;
  MotionController* c = om ? owner->motion_links.motion_current.get() : nullptr;
  if (c != nullptr && m != nullptr) {
    // Row 0 is used twice, here through the owner's motion and below straight on the models.
    // kGunBone repeats that row's owner joint, so the two have to change together.
    const HandJoint& r = kGunJoints[0];
    motion_attach_to_bone(c, m, 0, r.part_joint, om, kGunBone, r.offset.x, r.offset.y, r.offset.z,
                          int16_t(r.angles[0]), int16_t(r.angles[1]), int16_t(r.angles[2]));
  }
  wp14_attach_joint(owner, p, 0);
  if (m != nullptr) {
    model_hide_group(m, 1);
    mesh_show(m, kGunHiddenPart, false);
  }
  p->routine = kRoutineMain;
}

void gun_main(PartObject* p) {
  GameObject* owner = p->owner.get();
  if (part_owner_ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (owner != nullptr) p->position = owner->position;
}

void inert_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  p->routine = kRoutineMain;
}
void inert_main(PartObject*) {}

}  // namespace

void wp13_run(GameObject* part) { part_kind_step(part, pistol_init, pistol_main); }
void wp14_run(GameObject* part) { part_kind_step(part, gun_init, gun_main); }
void wp16_run(GameObject* part) { part_kind_step(part, inert_init, inert_main); }

void wp13_hold_timer_set(GameObject* part) {
  // The value is the length of the recoil table. Only a pistol with number 0 counts it down; on
  // the others it stays until the next area start clears it.
  if (part != nullptr) part->fade = kRecoilFrames;
}

void wp13_light_flash(GameObject* part) {
  if (part == nullptr) return;
  // The muzzle is a point in the space of joint 0: 19 along z for number 0, 30.1 for the others.
  const Vec4& at = kMuzzle[part->number != 0 ? 1 : 0];
  Vec4 world = at;
  if (const Mat4* j = model_world_matrix(part->model.get(), 0)) Vu0ApplyMatrix(world, *j, at);
  light_point_add(world.x, world.y, world.z, kMuzzleColour, kMuzzleRange, kMuzzleIntensity,
                  kMuzzleLife, 0);
  fx07_dispatch_part(part, 0);
}

void wp13_draw(GameObject* part) {
  if (part != nullptr) holster(static_cast<PartObject*>(part), true);
}

void wp13_sheathe(GameObject* part) {
  if (part != nullptr) holster(static_cast<PartObject*>(part), false);
}

void wp13_attach_hand(GameObject* part, int32_t drawn) {
  GameObject* owner = part ? part->owner.get() : nullptr;
  Model* m = part ? part->model.get() : nullptr;
  if (m == nullptr || owner == nullptr || owner == part || !owner->model) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  // This shows or hides the glass like the other meshes and leaves its translucent mark and the
  // owner's holsters alone. A wp13_draw afterwards hides the glass among the ordinary meshes
  // again.
  mesh_show_all(m, drawn != 0);
  const Hand& h = drawn ? kPistolDrawn : kPistolHolstered;
  model_joint_attach_rotated(m, 0, owner->model.get(), h.bone, h.offset.x, h.offset.y, h.offset.z,
                             h.angles[0], h.angles[1], h.angles[2]);
}

void wp14_attach_joint(GameObject* owner, GameObject* part, uint32_t row) {
  Model* m = part ? part->model.get() : nullptr;
  const Model* om = owner ? owner->model.get() : nullptr;
  // A missing model or a row past the table is reported and leaves the gun tied as it was.
  if (m == nullptr || om == nullptr || row >= std::size(kGunJoints)) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  const HandJoint& r = kGunJoints[row];
  model_joint_attach_rotated(m, r.part_joint, om, r.owner_joint, r.offset.x, r.offset.y, r.offset.z,
                             int16_t(r.angles[0]), int16_t(r.angles[1]), int16_t(r.angles[2]));
}
