// The swords hung on joints: kinds 0xbc and 0xbd (one routine set) and kind 0xc0 with its trail.
#include "game/part/wpbc_wpc0.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wpa_internal.h"
#include "sdk/vu0_math.h"

namespace {

// Sword models are hung on joints of their owner's model, by a table of fixed places for one pair
// of kinds and through the owner's motion controller for the third. The first pair gains a volume,
// a trail and attack rows only under one kind of owner. The third creates an effect instance at
// init that points back to the sword; from then on the effect's own update reads the sword's model
// and flags each frame, while the part's main step just watches for the owner's end.
constexpr const char* kModule = "game\\part\\wpbc_wpc0";
constexpr uint16_t kSwordFlags = kObjVisible | kObjCameraTest;
// The one owner under which the sword strikes: the class-2 kind-0x2b enemy.
constexpr uint8_t kStrikingOwnerKind = 0x2b;
constexpr uint8_t kCarryRow = 0, kHandRow = 2, kSideColumn = 0, kHandColumn = 1;

constexpr wpa::Volume kBlade{4, 3, {0, 0, -7, 1}, 12.0f, {3, 0, 57, 1}, 12.0f};
constexpr Vec4 kTrailTip[2] = {{0, 0, -7, 1}, {0, 0, -7, 1}};

constexpr AttackRecord kWpbcAttackTable[] = {
    {0, 8, 50, 0, 20, 0, 0, 1, 1, 0x1e002b02, 0, 0},
    {1, 4, 40, 0, 20, 0, 0, 1, 0, 0x1d002b02, 0, 0},
    {2, 8, 90, 0, 20, 0, 0, 2, 16, 0x1e002b02, 0, 0},
    {3, 8, 70, 0, 20, 0, 0, 2, 1, 0x1e002b02, 0, 0},
    {4, 5, 30, 0, 10, 0, 5, 1, 0, 0x1d002b02, 0, 0},
    {5, 5, 40, 0, 10, 0, 10, 1, 0, 0x1d002b02, 0, 0},
    {6, 5, 40, 0, 10, 0, 10, 1, 0, 0x1d002b02, 0, 0},
    {7, 4, 60, 0, 20, 0, 0, 2, 1, 0x1d002b02, 0, 0},
    {8, 5, 0, 0, 20, 0, 0, 1, 0, 0xffffffff, 0, 0},
    {9, 6, 100, 0, 20, 0, 0, 2, 1, 0x1e002b02, 0, 0},
    {10, 8, 100, 0, 20, 0, 0, 2, 16, 0x1e002b02, 0, 0},
    {kAttackTableEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// ---- wpc0

constexpr uint8_t kHandBone = 16;
constexpr float kHandX = -9.0f, kHandY = -4.0f, kHandZ = 3.0f;
constexpr int16_t kHandAngleX = 1024;
constexpr EffectId kTrailEffect = 0x00ff0002;
constexpr uint32_t kTrailCategory = 0x40000;
// A ribbon of 17 points, filled by the first push.
constexpr uint32_t kTrailShape = 0x1004;
constexpr uint32_t kTrailColour = 0x3f3f3f7f;
constexpr Vec4 kTipPoint{0, 68, 0, 1}, kTipPrevPoint{0, 65, 0, 1};
// Frames the trail stays away once the sword shows again, while its history refills.
constexpr uint8_t kReturnFrames = 10;
constexpr uint8_t kStarted = 2;
// Parameter bytes of the trail instance: the kind, the return count, the hiding mark.
enum : uint32_t { kKindByte = 0, kReturnByte = 1, kHidingByte = 2 };

// Transforms a point from a joint's frame to the world; w has to be 1 for the joint's position to
// count.
Vec4 apply(const Mat4& m, const Vec4& v) {
  Vec4 r{};
  Vu0ApplyMatrix(r, m, v);
  return r;
}

void wpbc_init(PartObject* p) {
  p->flags |= kSwordFlags;
  wpbc_attach_joint(p, kCarryRow, kSideColumn);
  const GameObject* owner = p->owner.get();
  // The carry place was set first and holds for other owners. Here the second attach puts the
  // sword in the hand, and the volume, trail, attack table and hook exist in this branch alone, so
  // under another owner the sword is a mere ornament.
  if (owner != nullptr && owner->kind == kStrikingOwnerKind) {
    wpbc_attach_joint(p, kHandRow, kHandColumn);
    wpa::volume_setup(p, wpa::joint_frame(p, 0), kBlade);
    p->effect_flag = 0;
    p->trail_mask = 1;
    p->trail_points = emu::cptr<Vec4>(part_console_copy(kTrailTip, sizeof kTrailTip));
    fx07_spawn_part_trails(p, 0, 1, 0);
    p->attack_table =
        emu::to_ptr<AttackRecord>(part_console_copy(kWpbcAttackTable, sizeof kWpbcAttackTable));
    p->frame_hook = obj_code_register(part_volumes_follow);
  }
  p->routine = kRoutineMain;
}

void wpc0_init(PartObject* p) {
  p->flags |= kSwordFlags;
  GameObject* owner = p->owner.get();
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  Model* pm = p->model.get();
  if (owner != nullptr && om != nullptr && pm != nullptr) {
    // An owner held by an event is driven by its secondary controller, so the sword has to hang on
    // that one. The choice is made once, here at init.
    MotionController* c = (owner->flags & kObjEventHeld)
                              ? owner->motion_links.motion_secondary.get()
                              : owner->motion_links.motion.get();
    if (c != nullptr)
      motion_attach_to_bone(c, pm, om->joint_count, 0, om, kHandBone, kHandX, kHandY, kHandZ,
                            kHandAngleX, 0, 0);
  }
  // If no effect can be created the sword goes on without a trail. The link to the sword is how
  // the update finds its joint, and the kind byte must be 0 because the update returns at once on
  // another value.
  if (EffectInstance* e = effect_create(kTrailEffect, kTrailCategory)) {
    e->update = effect_routine_id(wpc0_fx_update);
    e->owner2 = p;
    e->parameters[kKindByte] = 0;
  }
  p->routine = kRoutineMain;
}

void wpc0_main(PartObject* p) {
  const GameObject* owner = p->owner.get();
  // Both routines count as the owner's end. A sword with no owner at all is left as it is.
  if (owner == nullptr || (owner->routine != kRoutineEnd && owner->routine != kRoutineFree)) return;
  // The sword vanishes with its owner, without fading.
  p->player_side = 1;
  part_go_routine(p, kRoutineEnd);
}

}  // namespace

// Column 0 hangs the sword on bone 0, column 1 on a hand bone, 16 or 17. A full turn is 4096, so
// 1024 is a quarter turn, and the -64 in row 1 is the same angle as the 4032 in the other rows.
const PartJointRecord PartJointTable[kPartJointRows][kPartJointColumns] = {
    {{0, 0, 14.0f, 0.0f, 9.0f, 4032, 2447, 955}, {0, 17, -6.0f, -2.0f, 10.0f, 0, 0, 0}},
    {{0, 0, 16.7f, 2.0f, 6.5f, -64, -1854, 1024}, {0, 16, -7.55f, -3.49f, 9.9f, 0, 0, 0}},
    {{0, 0, 14.0f, 0.0f, 9.0f, 4032, 2447, 955}, {0, 17, -6.0f, -2.0f, 10.0f, 0, 0, 0}},
};

void wpbc_attach_joint(GameObject* part, uint8_t row, uint8_t column) {
  // Row and column are tested before the table is read, and ahead of the null test, so a bad pair
  // is reported even for a null part.
  if (row >= kPartJointRows || column >= kPartJointColumns) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  if (part == nullptr) return;
  const GameObject* owner = part->owner.get();
  Model* pm = part->model.get();
  const Model* om = owner != nullptr ? owner->model.get() : nullptr;
  if (pm == nullptr || om == nullptr) return;
  const PartJointRecord& r = PartJointTable[row][column];
  model_joint_attach_rotated(pm, r.part_joint, om, r.owner_bone, r.x, r.y, r.z, r.ax, r.ay, r.az);
}

void wpbc_run(GameObject* part) { part_kind_step(part, wpbc_init, part_routine_main); }
void wpc0_run(GameObject* part) { part_kind_step(part, wpc0_init, wpc0_main); }

void wpc0_fx_update(EffectInstance* e) {
  if (e == nullptr || e->parameters[kKindByte] != 0) return;
  const GameObject* sword = e->owner2.get();
  // The effect outlives no sword: a missing, invalid, taken away or hidden one kills it. A sword
  // that is merely not visible passes and is dealt with further down.
  if (sword == nullptr || !obj_is_valid(sword) || (sword->flags & (kObjTakenAway | kObjHidden))) {
    effect_kill(e);
    return;
  }
  const Model* m = sword->model.get();
  if (const Mat4* j = m != nullptr ? model_world_matrix(m, 0) : nullptr) {
    // The previous position is not last frame's place here but a second point on the blade, 3
    // units below the tip, taken from the same matrix. Both are set before the trail is created,
    // as its first push reads them.
    e->position = apply(*j, kTipPoint);
    e->prev_position = apply(*j, kTipPrevPoint);
  }
  if (e->state[0] == 0) {
    if (trail_create(e, kTrailShape) == 0) {
      effect_kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->colour = kTrailColour;
    effect_frame_list(e, 0);
  }
  // Stops at 2, so the byte cannot wrap round to 0 and create the trail a second time.
  if (e->state[0] < kStarted) ++e->state[0];
  const bool shown = (sword->flags & kObjVisible) && m != nullptr && !(m->flags & kModelFlagHidden);
  if (!shown) {
    e->flags &= uint16_t(~kEffectVisible);
    e->parameters[kHidingByte] = 1;
  } else if (e->parameters[kHidingByte] && ++e->parameters[kReturnByte] > kReturnFrames) {
    e->flags |= kEffectVisible;
    e->parameters[kHidingByte] = 0;
    e->parameters[kReturnByte] = 0;
  }
  if (auto* trail = emu::to_ptr<TrailBuffer>(e->buffer)) trail->tail_alpha = 0;
  // Runs in hidden frames as well, so the history keeps up with the sword and the returning ribbon
  // does not stretch from where it vanished.
  trail_push(e, kTrailShift);
}
