// Player type 2's set-up and equipment: the hero's body set-up with its own hit volumes, parts,
// speeds and action table; weapons 32, 35, 36 and 38 on bone 16 with a second part.
#include "game/player/pl02_setup.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "diag/dbg_output.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wp_grenades.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl_body_setup.h"
#include "game/player/pl_joint_points.h"
#include "game/player/player_actions.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"

namespace {

constexpr const char* kModule = "game\\player\\pl02";
constexpr PlVolumeShape kVolumes[2] = {{0, 20.0f, {0.0f, -10.0f, 0.0f, 1.0f}, 0},
                                       {10, 19.0f, {0.0f, 18.0f, 0.0f, 1.0f}, 0x80000000u}};
constexpr Vec4 kBody = {50.0f, 165.0f, 0.0f, 1.0f};
constexpr Vec4 kAux2 = {0.0f, 0.0f, 30.0f, 1.0f};
constexpr float kRefRadius = 85.0f;
constexpr uint8_t kOwnPartKey = 255;
constexpr uint32_t kWeaponGrip = 0x1;
constexpr PlBoneMount kHand = {-7.63f, -1.842f, 7.65f, 1024, 0, 3072};
constexpr uint8_t kHitKindBody = 4;
constexpr uint32_t kFlagFace = 0x4;
constexpr uint8_t kCorrectionJoint = 9;

// Returns false only when the key-255 part cannot be made, which makes pl02_init stop before it
// installs the action step.
bool own_objects(GameObject* player) {
  PartObject* p = part_create(player, 11, 0, 9, 2, 3, 0);
  if (p == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  p->part_key = kOwnPartKey;
  if (pl_switch_variant(player) != 1) return true;
  // The variant's own object is optional: a failed creation is skipped.
  GameObject* o = obj_create(ObjectCreateParams{6, 176, 0, 8, 2, 2, kCreateBuildModel});
  if (o == nullptr) return true;
  o->owner = player;
  if (PointChain* pc = o->point_chains.get()) pc->user = emu::to_addr(player->model.get());
  return true;
}

// Only weapon 36 gets kind 42; of the weapons pl02_equip_setup lets through, 32, 35 and 38 share
// kind 33.
uint32_t second_part_kind(int32_t weapon) { return weapon == 36 ? 42 : 33; }

}  // namespace

// Each failed step returns at once and leaves the later ones undone, so the action step, reference
// radius and speeds are set only when the body, volumes and own part all succeeded.
void pl02_init(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (!pl_body_motion_setup(player)) return;
  if (MotionControllerLayers* l = pl_layers(player)) l->pivot_joint = kCorrectionJoint;
  pl_body_collision_setup(player);
  b->foot_phase = 4;
  if (!pl_body_volumes_setup(player, kVolumes)) return;
  pl_actor(player)->action_code = kHitKindBody;
  pl_body_spheres_setup(player, kBody);
  // Written after the shared sphere set-up, so that this value is the one left in slot 4.
  b->coll_spheres[4] = kAux2;
  pl_collision_init(player);
  if (!own_objects(player)) return;
  // The block stores a slot number, not a function pointer, so the function goes into the slot
  // before action_step_fn names it.
  pl_action_step_swap(kPl02ActionSlot, pl02_action_step);
  b->action_step_fn = kPl02ActionSlot;
  pl_body_reference_setup(player, kRefRadius);
  pl_joint_points_set(player);
  const float speeds[4] = {0.92f, 0.95f, 0.9f, 0.9f};
  for (int i = 0; i < 4; ++i) b->lock_step_speed[i] = speeds[i];
  b->move_speed = 0.95f;
}

// Expects a non-null player, which both equip functions check first. False means that no part was
// made and the block and motion banks are untouched; a part without a model still returns true,
// just not attached to the bone.
bool pl02_weapon_mount(GameObject* player, int32_t weapon, int32_t sub, const PlBoneMount& at) {
  CharacterBlock* b = pl_block_of(player);
  PartObject* p = part_create(player, uint32_t(weapon), uint32_t(sub), 9, 3, 1, kCreateBuildModel);
  if (p == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  p->part_key = 0;
  b->equip_weapon_byte = uint8_t(weapon);
  MotionController* c = player->motion_links.motion.get();
  // The player and its controller each hold their own bank entry, so both are pointed at the
  // weapon's bank 0; changing one alone would leave them disagreeing about bank 1.
  player->motion_banks[1] = p->motion_banks[0];
  if (c) c->motion_bank[1] = p->motion_banks[0];
  b->weapon_flags &= ~kWeaponGrip;
  b->gauge = 0;
  if (c && p->model && player->model)
    motion_attach_to_bone(c, p->model.get(), 0, 0, player->model.get(), kPl02WeaponBone, at.x, at.y,
                          at.z, at.ax, at.ay, at.az);
  return true;
}

void pl02_equip_setup(GameObject* player, int32_t weapon, int32_t sub) {
  if (player == nullptr) return;
  // Other weapons are turned away before anything is created, so the player's current bank 1 and
  // gauge stay as they were.
  if (weapon != 32 && weapon != 35 && weapon != 36 && weapon != 38) return;
  if (!pl02_weapon_mount(player, weapon, sub, kHand)) return;
  // The second part comes after the mount, so if it fails the weapon stays mounted and usable
  // without it. It is created with 0 where the mount passes kCreateBuildModel.
  PartObject* q = part_create(player, second_part_kind(weapon), 0, 9, 3, 6, 0);
  if (q == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  q->part_key = 0;
}

void pl02_action_reset_hook(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // Facing the lock target ends with the action unless the lock-on button is still held.
  if (!(b->player_flags & kPlLockButtonHeld)) b->player_flags &= ~kFlagFace;
  // Weapon 36 is the one whose second part is kind 42, hence the test before the call.
  if (b->weapon_kind == 36) wp2a_attach_wp24(player);
}
