// The hero's set-up (types 0 and 4): the model's motion and collision, the hit volumes, the
// parts and objects it owns, the action table and move speeds; and the equipment set-up that
// makes and attaches the weapon part on every weapon change.
#include "game/player/pl00_setup.h"
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pchain.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/motion_callbacks.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl00_actions.h"
#include "game/player/pl00_state.h"
#include "game/player/pl_body_setup.h"
#include "game/player/pl_joint_points.h"
#include "game/player/player_actions.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"

namespace {

// Builds the player in pl00_init and hangs a weapon on it in pl00_equip_setup. The set-up runs in
// a fixed order and gives up only if the body motion cannot be made; a part or object that fails
// is reported and left out. An equip looks the weapon up in kMounts, makes its part, takes over
// the part's motion bank and attaches its joints to the body. Branches depend on the object's kind
// and on the switch variant, which are separate values. The grip, string and hinge state lives in
// pl00_state, not in the object.
constexpr const char* kModule = "game\\player\\pl00";

constexpr uint32_t kWeaponGrip = 0x1, kWeaponGripTurned = 0x100;
constexpr uint8_t kHandBone = 17, kBackBone = 16, kSecondHandBone = 22;
constexpr uint32_t kGripJoint = 31;
constexpr int32_t kGripTurn = 3100;
// Key of the two parts of kinds 11 and 12, which keeps them apart from weapon parts with keys 0
// and 1.
constexpr uint8_t kOwnPartKey = 255;
constexpr uint32_t kAttachmentJoint = 12;
constexpr float kRefRadius = 85.0f;
constexpr uint32_t kStringRow = 23;
constexpr uint16_t kJointLocked = 0x10;
constexpr uint32_t kLockedJoints[] = {31, 33, 34, 35, 36, 37};
constexpr int32_t kThirdItem = 247;
constexpr uint8_t kTypeForm = 4;

// Filled by pl00_link_install. Until game_started is set and answers true, pl04_attachment_spawn
// makes nothing.
Pl00Link g_link;

// The hit volumes of type 0 and of type 4: volume 0 on joint 0, volume 1 on joint 10.
constexpr PlVolumeShape kVolumes[2][2] = {
    {{0, 20.0f, {0.0f, -10.0f, -2.0f, 1.0f}, 0}, {10, 20.0f, {0.0f, 11.0f, -3.0f, 1.0f}, 0x80000000u}},
    {{0, 23.0f, {0.0f, -12.0f, -2.0f, 1.0f}, 0}, {10, 24.0f, {0.0f, 13.0f, -4.0f, 1.0f}, 0x80000000u}}};

constexpr Vec4 kStringPoints[4] = {{72.0f, 36.4f, 60.3f, 1.0f},
                                   {83.1f, 37.5f, 21.6f, 1.0f},
                                   {83.1f, 37.5f, -11.9f, 1.0f},
                                   {72.0f, 36.4f, -49.2f, 1.0f}};

struct Offset {
  float x, y, z;
};
constexpr Offset kBackOffset = {-32.37f, 7.35f, -0.9f};
constexpr Offset kSecondHandOffset = {6.0f, -3.0f, 7.0f};
// Shared by kMounts and pl00_weapon_reattach, so that the first attachment and each later one put
// joint 0 in the same place. The angle below is shared in the same way.
constexpr Offset kWeapon2Offset = {-7.8674f, -1.8601f, 19.9218f};
constexpr int16_t kWeapon2AngleY = 4087;
constexpr uint8_t kReattachWeapon = 2;

// Where the weapon part's joint 0 sits on the hand, and whether joint 1 goes on the back.
struct WeaponMount {
  uint8_t weapon;
  uint8_t area;
  bool empties_gauge;
  Offset hand;
  bool back;
};
// A weapon without a row gets no part from pl00_equip_setup. Equipping 0, 4, 57 or 58 also empties
// the gauge.
constexpr WeaponMount kMounts[] = {
    {0, 8, true, {-6.0f, -2.0f, 9.0f}, false},
    {1, 9, false, {-6.0f, -2.0f, 9.0f}, true},
    {2, 9, false, kWeapon2Offset, true},
    {3, 9, false, {-4.85115f, -1.84886f, -20.3133f}, true},
    {4, 9, true, {-6.0f, -2.0f, 9.0f}, true},
    {13, 9, false, {-7.2f, -3.0f, 5.9f}, true},
    {14, 9, false, {-7.2f, -3.0f, 5.9f}, true},
    {15, 9, false, {-7.2f, -3.0f, 5.9f}, true},
    {57, 8, true, {-8.1f, -1.6f, 19.2f}, false},
    {58, 9, true, {-8.0f, -1.6f, 18.5f}, false},
};

// Null for a weapon not in the table. The comparison uses the full int, so 256 does not match the
// row of weapon 0.
const WeaponMount* mount_of(int32_t weapon) {
  for (const WeaponMount& m : kMounts)
    if (m.weapon == weapon) return &m;
  return nullptr;
}

// One report for the creation that failed. The set-up goes on without the object: nothing later
// in it needs one, and the routines that use them do nothing without them.
bool failed(const void* made, int line) {
  if (made != nullptr) return false;
  // The line is the caller's __LINE__, so the report points at the creation that failed and not at
  // this helper.
  DbgReportOnce(kModule, line);
  return true;
}

GameObject* create_owned(GameObject* player, uint32_t cls, uint32_t kind, uint32_t pool) {
  GameObject* o = obj_create(ObjectCreateParams{cls, kind, 0, 8, 2, pool, kCreateBuildModel});
  if (o != nullptr) o->owner = player;
  return o;
}

void lock_joint(Model* m, uint32_t j) {
  if (ModelJoint* joint = m ? model_joint(m, j) : nullptr) joint->flags |= kJointLocked;
}

// Joint 0 on the hand through the controller (which remembers it), the second hand and the back
// as plain joint attachments.
void mount(GameObject* player, PartObject* part, const WeaponMount& m, bool second_hand) {
  Model* own = player->model.get();
  Model* pm = part->model.get();
  // Without both models nothing can be joined; the part then stays in existence but unattached.
  if (pm == nullptr || own == nullptr) return;
  const int16_t ay = m.weapon == 2 ? kWeapon2AngleY : 0;
  if (MotionController* c = player->motion_links.motion.get())
    motion_attach_to_bone(c, pm, 0, 0, own, kHandBone, m.hand.x, m.hand.y, m.hand.z, 0, ay, 0);
  // j is the next joint of the part to attach. For weapon 1, joint 1 goes to the second hand and
  // joint 2 to the back; without a second hand, joint 1 goes to the back.
  uint32_t j = 1;
  if (second_hand)
    model_joint_attach(pm, j++, own, kSecondHandBone, kSecondHandOffset.x, kSecondHandOffset.y,
                       kSecondHandOffset.z);
  if (m.back)
    model_joint_attach(pm, j, own, kBackBone, kBackOffset.x, kBackOffset.y, kBackOffset.z);
}

// Weapon 1 calls this twice, with pool 1 and key 0 for its first part and pool 2 and key 1 for the
// second. The key is written only once the part is known to exist.
PartObject* weapon_part_make(GameObject* player, const WeaponMount& m, int32_t sub, uint32_t pool,
                             uint8_t key) {
  PartObject* p = part_create(player, m.weapon, uint32_t(sub), m.area, 3, pool, kCreateBuildModel);
  if (failed(p, __LINE__)) return nullptr;
  p->part_key = key;
  return p;
}

// The creations do not depend on each other, so one failure does not stop the next. The carrier
// comes last, and its early return skips only the wiring of the carrier itself. Kind 4 gets its
// attachment in place of the object of kind 205.
void objects_setup(GameObject* player, uint8_t variant) {
  for (uint32_t kind : {11u, 12u}) {
    PartObject* p = part_create(player, kind, 0, 9, 2, kind == 11 ? 3 : 4, 0);
    if (!failed(p, __LINE__)) p->part_key = kOwnPartKey;
  }
  if (player->kind != kTypeForm)
    failed(create_owned(player, 5, 205, 5), __LINE__);
  else
    pl04_attachment_spawn(player);
  if (variant == 0) {
    GameObject* carrier = create_owned(player, 6, 166, 5);
    if (failed(carrier, __LINE__)) return;
    Model* own = player->model.get();
    if (Model* cm = carrier->model.get(); cm && own)
      model_joint_attach(cm, 0, own, 0, 0.0f, 0.0f, 0.0f);
    if (PointChain* pc = carrier->point_chains.get()) {
      pc->user = emu::to_addr(own);
    }
  }
}

void string_setup(GameObject* player) {
  Pl00State& s = pl00_state();
  const Model* m = player->model.get();
  // Finds the vertex nearest to each of four fixed points, so the player's model has to exist by
  // now. Without one all four entries become -1.
  for (uint32_t i = 0; i < 4; ++i)
    s.string_vertex[i] = m ? model_find_nearest_vertex(m, kStringRow, kStringPoints[i]) : -1;
  s.string_state = 0;
}

void variant_setup(GameObject* player, uint8_t variant) {
  Pl00State& s = pl00_state();
  if (variant == 0) {
    for (uint32_t j : kLockedJoints) lock_joint(player->model.get(), j);
  } else if (variant == 2) {
    s.hinge_angle = 0;
    s.hinge_state = 0;
    s.hinge_flags = 1;
    s.hinge_blink = 0;
    s.hinge_mode = 0;
    s.hinge_open = 0;
    // The routine is looked up under type 0 whatever the player's kind. The hinge fields are
    // already reset when it runs, and the idle motion is reset after it.
    if (const CharacterTypeRoutines* t = pl_type_routines(0); t && t->variant2_setup)
      t->variant2_setup(player);
    pl00_idle_motion_reset(player);
  }
}

void speeds_setup(GameObject* player, CharacterBlock* b) {
  const bool form = player->kind == kTypeForm;
  // Every speed of type 4 is higher than its type 0 counterpart. In both types move_speed equals
  // entry 1 of the list.
  const float type0[4] = {0.88f, 0.9f, 0.85f, 0.85f}, type4[4] = {1.15f, 1.2f, 1.1f, 1.1f};
  for (int i = 0; i < 4; ++i) b->lock_step_speed[i] = form ? type4[i] : type0[i];
  b->move_speed = form ? 1.2f : 0.9f;
}

void form_gauges_setup(GameObject* player, CharacterBlock* b) {
  // Sums the levels of weapons 1, 2 and 3 and adds one if the low byte of the item's value is not
  // 0. Levels 2, 1 and 3 with the item give 7. A weapon without info adds nothing.
  uint32_t step = 0;
  for (int32_t w : {1, 2, 3})
    if (const WeaponInfo* info = pl_weapon_info(0, w)) step += info->level;
  if ((item_get(kThirdItem, 0) & 0xff) != 0) ++step;
  b->special_weapon_step = uint8_t(step);
  b->stock = 0;
  // The amount added is one more than gauge_max, and stock is zeroed beforehand.
  pl_add_weapon_gauge(player, b->gauge_max + 1);
}

}  // namespace

void pl00_link_install(const Pl00Link& link) { g_link = link; }

void pl00_motion_callbacks_bind() {
  // The callback gets the player as a 32-bit address. pl00_equip_setup registers it through
  // emu::to_addr, so the conversion back here has to match.
  motion_callback_bind(kMotionCallbackWeaponReattach,
                       [](MotionControllerLayers* c, Mat4*, uint32_t player, float) {
                         pl00_weapon_reattach(c, emu::to_ptr<GameObject>(player));
                       });
}

void pl00_init(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  const uint8_t variant = pl_switch_variant(player);
  // If this fails nothing after it is set up: no collision, no owned objects and no action
  // routine.
  if (!pl_body_motion_setup(player)) return;
  pl_body_collision_setup(player);
  b->foot_phase = 4;
  pl_body_volumes_setup(player, kVolumes[player->kind == kTypeForm ? 1 : 0]);
  pl_body_spheres_setup(player, Vec4{50.0f, 165.0f, 0.0f, 1.0f});
  pl_collision_init(player);
  objects_setup(player, variant);
  // The routine goes into a slot and the block keeps only that slot, so these two lines belong
  // together.
  pl_action_step_swap(kPl00ActionSlot, pl00_action_step);
  b->action_step_fn = kPl00ActionSlot;
  pl_body_reference_setup(player, kRefRadius);
  pl_joint_points_set(player);
  string_setup(player);
  variant_setup(player, variant);
  speeds_setup(player, b);
  if (player->kind == kTypeForm) form_gauges_setup(player, b);
}

// The re-attach callback is cleared first, so that a change away from weapon 2 does not leave it
// running. The part has to exist before its motion bank can be taken over. For a player that is
// not null every path ends in pl00_grip_reset, even when the weapon has no mount or its part
// cannot be made.
void pl00_equip_setup(GameObject* player, int32_t weapon, int32_t sub) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  b->act.trail_kind_default = 0;
  // Only weapon 2's part is put back on the hand by the controller's re-attach.
  MotionController* c = player->motion_links.motion.get();
  motion_callback_clear(c, kMotionCallbackSampleWord, kMotionCallbackWeaponReattach);
  if (const WeaponMount* m = mount_of(weapon)) {
    PartObject* p = weapon_part_make(player, *m, sub, 1, 0);
    // A failed part leaves equip_weapon_byte, motion bank 1 and the gauge as they were, though the
    // callback is already cleared.
    if (p == nullptr) {
      pl00_grip_reset(player);
      return;
    }
    b->equip_weapon_byte = uint8_t(weapon);
    // The bank is set on the player and, where there is one, on the controller. Setting only one
    // would leave the two with different motions for the weapon.
    player->motion_banks[1] = p->motion_banks[0];
    if (c) c->motion_bank[1] = p->motion_banks[0];
    b->weapon_flags &= ~kWeaponGrip;
    mount(player, p, *m, weapon == 1);
    if (weapon == 2)
      motion_callback_set(c, kMotionCallbackSampleWord, kMotionCallbackWeaponReattach,
                          emu::to_addr(player));
    if (weapon == 1) {
      // If the second part cannot be made, the first stays equipped, since the failure is only
      // reported.
      if (PartObject* second = weapon_part_make(player, *m, sub, 2, 1))
        mount(player, second, *m, true);
    }
    if (m->empties_gauge) b->gauge = 0;
  }
  pl00_grip_reset(player);
}

// The two helpers make their own checks: pl00_grip_reset acts only for variant 0 and
// pl04_attachment_spawn only for kind 4.
void pl00_form_release(GameObject* player) {
  pl_weapon_hide(player, 0);
  pl00_grip_reset(player);
  Pl00State& s = pl00_state();
  s.sm_count = s.sm_time = s.sm_timer = 0;
  pl04_attachment_spawn(player);
}

void pl00_grip_reset(GameObject* player) {
  if (player == nullptr || pl_switch_variant(player) != 0) return;
  Pl00State& s = pl00_state();
  s.grip_state = 0;
  s.grip_index = 0;
  Mat4 r{};
  // Without the turned flag the angle is 0, which undoes an earlier turn. Only rows 0 to 2 are
  // copied below, so row 3 of the joint's local matrix keeps its value.
  calc_rot_matrix_z(r, (pl_block_of(player)->weapon_flags & kWeaponGripTurned) ? kGripTurn : 0);
  if (ModelJoint* j = player->model ? model_joint(player->model.get(), kGripJoint) : nullptr)
    for (int i = 0; i < 3; ++i) j->local.row[i] = r.row[i];
}

// Does nothing for another kind or before the game has started. The two effects are spawned last,
// so a failed object brings no effects either.
void pl04_attachment_spawn(GameObject* player) {
  if (player == nullptr || player->kind != kTypeForm) return;
  if (!(g_link.game_started && g_link.game_started())) return;
  GameObject* o = obj_create(ObjectCreateParams{6, 89, 0, 8, 2, 0, kCreateBuildModel});
  if (failed(o, __LINE__)) return;
  o->owner = player;
  if (Model* om = o->model.get(); om && player->model)
    model_joint_attach(om, 0, player->model.get(), kAttachmentJoint, 0.0f, 0.0f, 0.0f);
  fx14_spawn_on_object(player, 5);
  fx07_spawn_glow(player, 0x10000);
}

// Reached through a callback that holds an address registered at an earlier equip, so the player
// is checked again before it is used.
void pl00_weapon_reattach(MotionController*, GameObject* player) {
  if (player == nullptr || !obj_is_valid(player) || !player->model) return;
  // A word left over from before a character switch must not move another weapon's part.
  const uint8_t weapon = pl_block_of(player)->weapon_kind;
  if (weapon != kReattachWeapon) return;
  // The part is looked up on each call and not remembered, so one that is gone simply ends the
  // call.
  PartObject* p = part_find(player, weapon, 0);
  if (p == nullptr || !p->model) return;
  model_joint_attach_rotated(p->model.get(), 0, player->model.get(), kHandBone, kWeapon2Offset.x,
                             kWeapon2Offset.y, kWeapon2Offset.z, 0, kWeapon2AngleY, 0);
}
