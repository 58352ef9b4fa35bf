// Kinds 0x0b and 0x0c: the player-side characters' kick volumes on their legs and body volumes
// of charges, spins and specials. Neither has a model: their volumes hang on the owner's joints
// and world matrix, and strike with the rows of the owner's running action.
#include "game/part/wp_body.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"

namespace {

constexpr uint8_t kHitKindWeapon = 5;
constexpr uint8_t kHitKindCompanion3 = 2;  // the kicks of class-1 kind 3 in variant 1
constexpr uint16_t kInitFlags = kObjVisible | kObjCameraTest;
constexpr uint8_t kClassPlayer = 0, kClassCompanion = 1, kClassRoomCharacter = 3;
constexpr uint8_t kPlayerType4 = 4;

// ---- Kicks (kind 0x0b).
constexpr uint32_t kKickWindow = 0x84000000;
constexpr uint32_t kKeyKickLeg0 = 0x4000000;  // slot 0 (and the double kick's slot 1)
constexpr uint32_t kKeyKickLeg1 = 0x80000000;
constexpr uint8_t kKickStep = 2;
constexpr uint8_t kKickStepKind1 = 29;  // the double kick of the chain character's kind
constexpr uint32_t kLeg0Joint = 2, kLeg1Joint = 6;
constexpr uint32_t kVolumeNoSide = 0x200000;  // cleared on slot 1 when it joins slot 0's leg

constexpr PartVolume kLeg0{0, 2, 2, {0, -20, 0, 1}, 30, {0, -70, 0, 1}, 30, kHitKindWeapon};
constexpr PartVolume kLeg0Type4{0, 2, 2, {0, -40, 0, 1}, 40, {0, -80, 0, 1}, 40, kHitKindWeapon};
constexpr PartVolume kLeg1{1, 2, 2, {0, -20, 0, 1}, 30, {0, -70, 0, 1}, 30, kHitKindWeapon};

// Columns: id, kind word, damage, stun, reaction, hit-stop and three attribute bytes, hit sound,
// flags, second flags.
constexpr AttackRecord kPlayerKicks[] = {
    {0x46, 5, 5, 0x14, 0xa, 4, 5, 1, 2, 0xffffffff, 0x3404, 0xa0},
    {0x47, 5, 5, 0x14, 0xa, 4, 5, 1, 2, 0xffffffff, 0x3404, 0xa0},
    {0x48, 5, 5, 0x14, 0xa, 4, 5, 1, 2, 0xffffffff, 0x3404, 0xa0},
    {0x49, 5, 5, 0x14, 0xa, 4, 5, 1, 2, 0xffffffff, 0x3404, 0xa0},
    {0x70, 5, 0x32, 0x14, 0xa, 4, 5, 1, 0, 0xffffffff, 0x401e00, 0xa0},
    kAttackEnd,
};
constexpr AttackRecord kCompanionKicks[] = {
    {0x46, 5, 5, 0, 0xa, 2, 2, 2, 2, 0xffffffff, 0x3404, 0xa0},
    kAttackEnd,
};

// ---- Body volumes (kind 0x0c).
constexpr uint32_t kActSpin = 0x80000;       // owner's action flags: mode 2
constexpr uint32_t kActCharge = 0x40000000;  // mode 3, which wins over mode 2
constexpr uint32_t kRowWideLive = 0x2;       // the weapon's loaded row lets its wide volume hit
constexpr uint8_t kRowSpin = 0x44, kRowCharge = 0x45;
constexpr uint8_t kActionSideStrike = 113;
enum Mode : uint8_t { kModeNone, kModeWeapon, kModeSpin, kModeCharge };
enum BodySlot : uint8_t { kFront, kCore, kCentre, kRight, kLeft };

constexpr PartVolume kBodyVolumes[] = {
    {kFront, 1, 1, {0, 80, 70, 1}, 40, {0, 80, 70, 1}, 40, kHitKindWeapon},
    {kCore, 1, 1, {0, 0, 0, 1}, 80, {0, 0, 0, 1}, 80, kHitKindWeapon},
    {kCentre, 1, 1, {0, 0, 0, 1}, 10, {0, 0, 0, 1}, 10, kHitKindWeapon},
    {kRight, 2, 1, {80, 70, 10, 1}, 50, {80, 70, -50, 1}, 50, kHitKindWeapon},
    {kLeft, 2, 1, {-80, 70, 10, 1}, 50, {-80, 70, -50, 1}, 50, kHitKindWeapon},
};
constexpr AttackRecord kBodyRows[] = {
    {kRowSpin, 5, 0x32, 8, 8, 0, 3, 0, 0, 0xffffffff, 0x60600, 0x80},
    {kRowCharge, 5, 0xc8, 0x20, 0x3c, 0, 3, 6, 0, 0xffffffff, 0x18800601, 0x80},
    kAttackEnd,
};

bool ending(const GameObject* o) { return o->routine == kRoutineEnd || o->routine == kRoutineFree; }

// An owner of class 1 or 3 that is ending takes its body parts with it.
bool owner_ending(const GameObject* owner) {
  return (owner->class_id == kClassCompanion || owner->class_id == kClassRoomCharacter) &&
         ending(owner);
}

void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

// The common first frame: both kinds end with an ending owner, else arm their hooks.
GameObject* init_common(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->class_id == 4 || owner_ending(owner)) {
    end(p);
    return nullptr;
  }
  p->flags |= kInitFlags;
  p->frame_hook = obj_code_register(part_volumes_follow);
  if (const auto hitstop = part_world().weapon_hitstop)
    p->hit_reaction = obj_code_register(hitstop);
  p->routine = kRoutineMain;
  return owner;
}

// Last frame's strike handed to the owner; true while the owner is still in its hit-stop.
bool owner_held(GameObject* owner, PartObject* p) {
  const PartWorld& w = part_world();
  if (w.weapon_hit_apply) w.weapon_hit_apply(owner, p);
  return w.owner_hitstop_prev && w.owner_hitstop_prev(owner) != 0;
}

uint8_t action_step(const GameObject* owner) {
  const auto read = part_world().owner_action_step;
  return read ? read(owner) : 0;
}

// ---- Kicks.

void wp0b_init(PartObject* p) {
  GameObject* owner = init_common(p);
  if (owner == nullptr) return;
  const bool type4 = owner->class_id == kClassPlayer && owner->kind == kPlayerType4;
  const bool soft = owner->class_id == kClassCompanion && owner->kind == 3 && owner->sub == 1;
  PartVolume leg0 = type4 ? kLeg0Type4 : kLeg0;
  PartVolume leg1 = kLeg1;
  if (soft) leg0.kind = leg1.kind = kHitKindCompanion3;
  part_volume_setup(p, leg0, part_joint_frame(owner, kLeg0Joint));
  part_volume_setup(p, leg1, part_joint_frame(owner, kLeg1Joint));
}

// The player's and the chain kind's kicks are the player table's; every other companion kicks
// with the companions' table.
const AttackRecord* kick_table(const GameObject* owner) {
  const bool player_kicks =
      owner->class_id == kClassPlayer || (owner->class_id == kClassCompanion && owner->kind == 1);
  return player_kicks ? part_table_copy(kPlayerKicks) : part_table_copy(kCompanionKicks);
}

void wp0b_main(PartObject* p) {
  hit_volume_deactivate_all(p);
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->class_id == 4 || owner_ending(owner)) {
    end(p);
    return;
  }
  const uint32_t keys = part_motion_flags(owner->motion_links.motion_current.get());
  if (owner_held(owner, p)) return;
  const uint8_t step = action_step(owner);
  const bool kicking = step == kKickStep || (owner->kind == 1 && step == kKickStepKind1);
  const uint8_t row = static_cast<const ActorObject*>(owner)->action_code;
  // Outside the kick the window stays shut, so the next kick loads its row anew.
  if (!part_hit_window(p, kicking ? keys : 0, kKickWindow, kick_table(owner), row)) return;
  hit_volume_deactivate_all(p);
  if (keys & kKeyKickLeg0) {
    part_volume_set(p, 0, true);
    if (step == kKickStepKind1 && p->hit_volume_count > 1) {
      HitVolume* v = p->hit_volumes[1].get();
      v->active = 1;
      v->flags &= ~kVolumeNoSide;
      if (const Mat4* f = part_joint_frame(owner, kLeg0Joint))
        v->frame = emu::cptr<Mat4>(emu::to_addr(f));
    }
  }
  if ((keys & kKeyKickLeg1) && p->hit_volume_count > 1) {
    HitVolume* v = p->hit_volumes[1].get();
    v->active = 1;
    if (const Mat4* f = part_joint_frame(owner, kLeg1Joint))
      v->frame = emu::cptr<Mat4>(emu::to_addr(f));
  }
}

// ---- Body volumes.

void wp0c_init(PartObject* p) {
  GameObject* owner = init_common(p);
  if (owner == nullptr) return;
  for (const PartVolume& v : kBodyVolumes) {
    const bool world = v.slot == kFront || v.slot == kRight || v.slot == kLeft;
    part_volume_setup(p, v, world ? part_world_frame(owner) : part_joint_frame(owner, 0));
  }
}

// The owner's current weapon part, either hand.
PartObject* weapon_of(GameObject* owner) {
  const auto read = part_world().owner_weapon;
  const uint8_t weapon = read ? read(owner) : 0;
  if (PartObject* w = part_find(owner, weapon, 0)) return w;
  return part_find(owner, weapon, 1);
}

Mode mode_of(GameObject* owner, PartObject** weapon) {
  Mode mode = kModeNone;
  *weapon = weapon_of(owner);
  if (*weapon != nullptr && (*weapon)->attack_found &&
      ((*weapon)->attack.attack_flags & kRowWideLive))
    mode = kModeWeapon;
  const auto read = part_world().owner_action_flags;
  const uint32_t flags = read ? read(owner) : 0;
  if (flags & kActSpin) mode = kModeSpin;
  if (flags & kActCharge) mode = kModeCharge;
  return mode;
}

// The mode's first frame: the weapon's own row and hit kind, or a body row.
void mode_load(PartObject* p, Mode mode, const PartObject* weapon) {
  if (mode == kModeWeapon) {
    p->attack = weapon->attack;
    p->attack_found = 1;
    const uint8_t kind = weapon->hit_volume_count ? weapon->hit_volumes[0]->kind : kHitKindWeapon;
    for (uint32_t i = 0; i < p->hit_volume_count; ++i) p->hit_volumes[i]->kind = kind;
    return;
  }
  const AttackRecord* rows = part_table_copy(kBodyRows);
  p->attack_found =
      part_attack_load(p, &p->attack, rows, mode == kModeSpin ? kRowSpin : kRowCharge) ? 1 : 0;
}

void wp0c_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->class_id == 4 || owner_ending(owner)) {
    end(p);
    return;
  }
  p->position = owner->position;
  if (owner_held(owner, p)) {
    hit_volume_deactivate_all(p);
    return;
  }
  hit_volume_deactivate_all(p);
  PartObject* weapon = nullptr;
  const Mode mode = mode_of(owner, &weapon);
  if (mode == kModeNone) {
    p->attack_latch = 0;
    return;
  }
  if (!p->attack_latch) {
    p->attack_latch = 1;
    mode_load(p, mode, weapon);
  }
  switch (mode) {
    case kModeWeapon:
      part_volume_set(p, kFront, true);
      if (static_cast<const ActorObject*>(owner)->action_code == kActionSideStrike) {
        const auto side = part_world().owner_action_side;
        const bool left = owner->kind == 0 && (side ? side(owner) : 0) == 0;
        if (owner->kind == 0 || owner->kind == 1) part_volume_set(p, left ? kLeft : kRight, true);
      }
      break;
    case kModeSpin:
      part_volume_set(p, kCore, true);
      break;
    default:
      part_volume_set(p, kCentre, true);
      break;
  }
}

}  // namespace

void wp0b_run(GameObject* part) { part_kind_step(part, wp0b_init, wp0b_main); }
void wp0c_run(GameObject* part) { part_kind_step(part, wp0c_init, wp0c_main); }
