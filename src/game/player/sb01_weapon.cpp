// Kind sb01's weapon: player type 1's equipment on the companion, the part in the hand (joint 16)
// with its kind's offset, and the chain's far joint tied to the forearm (joint 15).
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/sb01.h"
#include "game/player/sb_body.h"
#include "game/player/sb_work.h"

namespace {

// Puts a weapon part in the character's hand and sets the block's weapon fields to match. A weapon
// found in kMounts gets a part at the row's offset and angles, a tie from the part to the forearm
// where the row names a joint, and then its trail, gauge and flags. Whichever way it goes,
// pl_weapon_select comes last, after those fields are in place.
constexpr const char* kModule = "sb01_weapon";
constexpr uint8_t kHandBone = 16, kTieBone = 15;
constexpr Vec4 kTieOffset{-31.4879f, 2.1444f, 0.3473f, 1.0f};
constexpr uint32_t kWeaponTextureArea = 9;
constexpr uint32_t kWeaponFlagHeld = 0x1;
constexpr uint8_t kBladeFlags = 32;
constexpr uint8_t kSecondPartKind = 0x21;
constexpr uint8_t kNoTie = 0xff, kNoTrail = 0xff;

struct Mount {
  uint8_t weapon;
  Vec4 offset;
  int16_t angles[3];
  uint8_t tie_joint;  // the part's joint tied to the forearm
  uint8_t trail;      // trail_kind_default
  bool empties_gauge;
  bool blade;  // weapons 20 and 23: flag word 32 and type 0 in place of the held flag
};
constexpr Mount kMounts[] = {
    {16, {-9.0f, -1.2f, 20.0f, 1.0f}, {0, 0, 0}, 18, 0, true, false},
    {17, {-8.8f, -1.4f, 8.9f, 1.0f}, {0, 0, 0}, 20, 3, false, false},
    {18, {-8.8f, -1.4f, 8.9f, 1.0f}, {0, 0, 0}, 12, 9, false, false},
    {27, {-9.1f, -2.2f, 18.7f, 1.0f}, {0, 0, 0}, 18, 27, true, false},
    {21, {-8.2913f, -1.346f, 22.0f, 1.0f}, {4039, 11, 0}, 15, 6, false, false},
    {20, {-5.0857f, -3.0635f, 4.9649f, 1.0f}, {965, 60, 3095}, kNoTie, kNoTrail, false, true},
    {23, {-5.0857f, -3.0635f, 4.9649f, 1.0f}, {965, 60, 3095}, kNoTie, kNoTrail, false, true},
};

// Null means the weapon has no mount row, which the setup treats as a weapon to select without
// making a part.
const Mount* mount_of(uint8_t weapon) {
  for (const Mount& m : kMounts)
    if (m.weapon == weapon) return &m;
  return nullptr;
}

}  // namespace

void sb01_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  const Mount* m = mount_of(weapon);
  if (m == nullptr) {
    pl_weapon_select(w, weapon);
    return;
  }
  PartObject* p = sb_weapon_part_make(w, weapon, level, kHandBone, m->offset, m->angles);
  if (p != nullptr) {
    Model* own = w->model.get();
    Model* pm = p->model.get();
    // The tie needs both models, so it is skipped when the part could not be made or either object
    // has no model.
    if (m->tie_joint != kNoTie && own && pm)
      model_joint_attach(pm, m->tie_joint, own, kTieBone, kTieOffset.x, kTieOffset.y,
                         kTieOffset.z);
  }
  // From here on the steps run even without a part, so the block describes the weapon either way.
  // With kNoTrail the earlier default trail stays.
  if (m->trail != kNoTrail) b->act.trail_kind_default = m->trail;
  if (m->empties_gauge) b->gauge = 0;
  if (m->blade) {
    b->weapon_flags = kBladeFlags;
    b->weapon_type = 0;
    // Only weapon 23 gets a second part; if that fails it is reported and the weapon is still
    // selected.
    if (weapon == 23 && part_create(w, kSecondPartKind, 0, kWeaponTextureArea, 255, 6, 0) == nullptr)
      DbgReportOnce(kModule, __LINE__);
  } else {
    b->weapon_flags &= ~kWeaponFlagHeld;
  }
  pl_weapon_select(w, weapon);
}
