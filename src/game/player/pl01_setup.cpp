// The chain-weapon character's set-up when it is chosen, its equipment when the weapon changes,
// and its part of the action reset.
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "diag/dbg_output.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/character_records.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_state.h"
#include "game/player/pl01_trail.h"
#include "game/player/pl_body_setup.h"
#include "game/player/pl_joint_points.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/player/character_switch_detail.h"

namespace {

constexpr char kModule[] = "pl01_setup";
constexpr uint32_t kWeaponFlagHeld = 0x1;
constexpr uint32_t kSheatheKind = 19;
constexpr uint32_t kSecondPartKind = 33;
constexpr uint8_t kStateChainHold = 20;
constexpr uint8_t kWeaponBone = 16;
constexpr uint8_t kFurtherBone = 15;
constexpr float kRefRadius = 100.0f;
// Type 1's slot of the action-step table.
constexpr uint32_t kFlagLockButton = 0x1;  // the lock-on button is held
constexpr uint32_t kFlagFace = 0x4;

// Generation of the console statics under which g_state was obtained. pl01_state compares the two
// on every call, so the pointer must not be kept anywhere that outlives a change of generation.
uint32_t g_generation = 0;
Pl01State* g_state = nullptr;

// One row per weapon that carries something: joint 0 on bone 16, the further joint on bone 15
// (-1: none, the second part instead), the trail kind (-1: left as it is), whether the gauge
// empties.
struct EquipRow {
  uint8_t weapon;
  float x, y, z;
  int16_t ax, ay, az;
  bool rotated;
  int32_t further_joint;
  int32_t trail_kind;
  bool empties_gauge;
};
// A weapon has at most one row here, and a weapon without a row creates nothing. Weapon 23 is the
// row with -1 in both columns: it takes the second part in place of a further joint and leaves the
// trail kind alone.
constexpr EquipRow kEquip[] = {
    {16, -9.0f, -1.2f, 20.0f, 0, 0, 0, false, 18, 0, true},
    {17, -8.8f, -1.4f, 8.9f, 0, 0, 0, false, 20, 3, false},
    {18, -8.3583f, -1.2702f, 13.689f, 0, 0, 0, false, 12, 9, false},
    {21, -8.29162f, -1.34602f, 22.0f, 0, 0, 0, false, 15, 6, false},
    {23, -5.0857f, -3.0635f, 4.9649f, 965, 60, 3095, true, -1, -1, false},
    {27, -9.1f, -2.2f, 18.7f, 0, 0, 0, false, 18, 27, true},
};
constexpr Vec4 kFurtherOffset{-31.4879f, 2.1444f, 0.3473f, 1.0f};

const EquipRow* equip_row(int32_t weapon) {
  for (const EquipRow& r : kEquip)
    if (r.weapon == weapon) return &r;
  return nullptr;
}

// Volume 0 on joint 0, volume 1 on joint 10.
constexpr PlVolumeShape kVolumes[2] = {{0, 20.0f, {0.0f, -20.0f, -2.0f, 1.0f}, 0},
                                       {10, 20.0f, {0.0f, 11.0f, -1.0f, 1.0f}, 0x80000000u}};
// Type 1's body sphere stands taller than the other types'.
constexpr Vec4 kBodySphere{50.0f, 195.0f, 0.0f, 1.0f};

struct PartSpec {
  uint32_t kind, texture_area, asset_key, pool, flags;
};
// The kSheatheKind row has to stay in this table: own_parts_create takes blade from it and writes
// blade->number after the loop.
constexpr PartSpec kOwnParts[] = {
    {11, 9, 2, 3, 0},
    {12, 9, 2, 4, 0},
    {kSheatheKind, 8, 2, 2, kCreateBuildModel},
};
// Key of the character's own parts. Equipment gets key 0 instead, which is why pl01_trail_on
// searches with 0 while pl01_chain_reset, looking for the blade, searches with kPartKeyAny.
constexpr uint8_t kOwnPartKey = 255;

// The set-up does not go on without one of its objects: false (reported) when one is missing.
bool own_parts_create(GameObject* player) {
  PartObject* blade = nullptr;
  for (const PartSpec& s : kOwnParts) {
    PartObject* p = part_create(player, s.kind, 0, s.texture_area, s.asset_key, s.pool, s.flags);
    if (p == nullptr) {
      DbgReportOnce(kModule, __LINE__);
      return false;
    }
    p->part_key = kOwnPartKey;
    if (s.kind == kSheatheKind) blade = p;
  }
  GameObject* stage = obj_create(ObjectCreateParams{5, 205, 1, 8, 2, 5, kCreateBuildModel});
  if (stage == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  stage->owner = player;
  // Any non-zero variant gives number 1, so variants 1 and 3 end up alike. Without a switch link
  // the variant is 0 and so is the number.
  blade->number = pl01_variant_of(player, player->kind) != 0 ? 1 : 0;
  // A missing model only skips the attachment; the function still answers true, because the
  // objects themselves exist.
  if (blade->model && player->model)
    model_joint_attach_rotated(blade->model.get(), 0, player->model.get(), 20, 11.3f, -2.0f, 4.5f,
                               984, 48, 1033);
  return true;
}

}  // namespace

Pl01State* pl01_state() {
  // The null test comes first, so a failed carve is tried again on the next call. A changed
  // generation means the static region was emptied, and the record has to be fetched anew before
  // anything is read through the pointer.
  if (g_state == nullptr || g_generation != emu::console_static_generation()) {
    g_state = emu::console_static<Pl01State>(1);
    g_generation = emu::console_static_generation();
  }
  return g_state;
}

uint8_t pl01_variant_of(const GameObject* object, int32_t character) {
  const auto f = pl_switch_link().variant_of;
  return f ? f(object, character) : 0;
}

// The sway data sits in the one shared record, so the player argument is not used. Mode 0 makes
// the next sway step place the point on its goal, so the zeroed sway_point is not used as a
// position.
void pl01_form_release(GameObject*) {
  Pl01State* s = pl01_state();
  if (s == nullptr) return;
  s->sway_point = Vec4{};
  s->sway_vel = Vec4{};
  s->sway_offset = Vec4{0.0f, 20.0f, 26.0f, 1.0f};
  s->sway_mode = 0;
}

// Runs the set-up in stages and returns at the first one that fails: motion, volumes or own parts.
// The action step, joint points, sway reset and speeds come after the parts, so a failure there
// leaves them unset.
void pl01_init(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (!pl_body_motion_setup(player)) return;
  pl_body_collision_setup(player);
  b->foot_phase = 4;
  if (!pl_body_volumes_setup(player, kVolumes)) return;
  pl_body_spheres_setup(player, kBodySphere);
  pl_collision_init(player);
  // Chain jumps divide by the gravity; a launch without a lock leaves it as it is.
  if (Pl01State* s = pl01_state()) s->gravity = -0.6f;
  if (!own_parts_create(player)) return;
  // action_step_fn holds a slot number and not a function, so the slot is filled with
  // pl01_action_step before the block is pointed at it.
  pl_action_step_swap(kPl01ActionSlot, pl01_action_step);
  b->action_step_fn = kPl01ActionSlot;
  pl_body_reference_setup(player, kRefRadius);
  pl_joint_points_set(player);
  pl01_form_release(player);
  const float speeds[4] = {0.88f, 0.9f, 0.85f, 0.85f};
  // The copy takes all four speeds at once, so lock_step_speed must have room for four floats.
  std::memcpy(b->lock_step_speed, speeds, sizeof(speeds));
  b->move_speed = 0.9f;
}

// Creates the weapon part, shares its motion bank with the player, fastens it to the body and then
// applies the row's trail kind and gauge rule. A weapon without a row, or a part that cannot be
// created, leaves the block unchanged.
void pl01_equip_setup(GameObject* player, int32_t weapon_kind, int32_t sub) {
  if (player == nullptr) return;
  const EquipRow* r = equip_row(weapon_kind);
  if (r == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  PartObject* p = part_create(player, uint32_t(weapon_kind), uint32_t(sub), 9, 3, 1,
                              kCreateBuildModel);
  if (p == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  p->part_key = 0;
  MotionController* c = player->motion_links.motion.get();
  // The weapon's bank 0 becomes the player's bank 1 in both places that hold it, the object and
  // its motion controller. Changing only one would leave them on different weapons' motions.
  player->motion_banks[1] = p->motion_banks[0];
  if (c) c->motion_bank[1] = p->motion_banks[0];
  b->weapon_flags &= ~kWeaponFlagHeld;
  Model* own = player->model.get();
  Model* pm = p->model.get();
  if (c && own && pm)
    motion_attach_to_bone(c, pm, 0, 0, own, kWeaponBone, r->x, r->y, r->z, r->ax, r->ay, r->az);
  // Weapon 16 has further joint 18, which goes on bone 15, and no second part is made. Weapon 23
  // has -1 and gets the part of kind 33. If that part fails it is reported, but the weapon stays
  // and the lines below still run.
  if (r->further_joint >= 0) {
    if (own && pm)
      model_joint_attach(pm, uint32_t(r->further_joint), own, kFurtherBone, kFurtherOffset.x,
                         kFurtherOffset.y, kFurtherOffset.z);
  } else if (PartObject* q = part_create(player, kSecondPartKind, 0, 9, 255, 6, 0)) {
    q->part_key = 0;
  } else {
    DbgReportOnce(kModule, __LINE__);
  }
  // The sign is tested before the cast, since -1 would turn into 255 as a uint8_t.
  if (r->trail_kind >= 0) b->act.trail_kind_default = uint8_t(r->trail_kind);
  if (r->empties_gauge) b->gauge = 0;
}

// Looks up the part whose kind equals the current weapon, under the key 0 given by
// pl01_equip_setup, and calls that weapon's own routine. Weapon 23 has no case, so nothing happens
// for it.
void pl01_trail_on(GameObject* player) {
  if (player == nullptr) return;
  const uint8_t weapon = pl_block_of(player)->weapon_kind;
  PartObject* p = part_find(player, weapon, 0);
  if (p == nullptr) return;
  const bool hold = player->state == kStateChainHold;
  switch (weapon) {
    case 16:
    case 27:
      wp10_trail_on(p, hold);
      break;
    case 17:
      wp11_trail_on(p, hold);
      break;
    case 18:
      wp12_trail_on(p);
      break;
    case 21:
      wp15_trail_on(p, hold);
      break;
    default:
      break;
  }
}

void pl01_chain_reset(GameObject* player) {
  if (player == nullptr) return;
  if (PartObject* blade = part_find(player, kSheatheKind, kPartKeyAny)) wp13_sheathe(blade);
  pl01_trail_on(player);
  CharacterBlock* b = pl_block_of(player);
  // The face flag survives only while the lock-on button bit is set: flags 0x5 stay 0x5, but 0x4
  // alone becomes 0.
  if (!(b->player_flags & kFlagLockButton)) b->player_flags &= ~kFlagFace;
}
