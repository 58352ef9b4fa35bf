// The armour pieces that break off a special enemy (class-5 kind 0xc7): a model of the enemy's
// layout shows only the broken group's pieces, posed where the enemy's joints were at that
// moment; they are kicked away through their joint bodies and fade out.
#include "base/calc.h"
#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "diag/dbg_output.h"
#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"
#include "game/stageobj/damage_props.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
constexpr uint16_t kPieceFrames = 300;
constexpr uint16_t kFadeFrom = 128;
constexpr uint8_t kJointPosedByObject = 8;
constexpr uint16_t kRowEnd = 0xff;

struct ArmourPieceRow {
  // Serves as the part number and, on the debris model, as the number of the joint and joint body
  // that move it.
  uint16_t part;
  uint8_t joint;  // of the source's model
  Vec4 offset;
};
// The longest groups use seven rows, which leaves the eighth for the end mark. Rows not written in
// a group are zero and would read as part 0, so each list needs its end mark before them.
inline constexpr uint32_t kGroupRows = 8;
struct ArmourGroup {
  ArmourPieceRow rows[kGroupRows];
};
constexpr ArmourPieceRow kEnd{kRowEnd, 0, {}};

// clang-format off
constexpr ArmourGroup kGroups[10] = {
    {{{0, 12, {-40, 9, -16, 1}}, {1, 12, {-36, -38, -5, 1}}, {2, 12, {21, -24, 71, 1}},
      {3, 12, {35, -36, -7, 1}}, {4, 12, {0, 44, -25, 1}}, kEnd}},
    {{{9, 15, {-24, -22, 74, 1}}, {10, 15, {-36, -36, -5, 1}}, {11, 15, {41, 12, -13, 1}},
      {12, 15, {34, -37, -4, 1}}, {13, 15, {0, 37, -30, 1}}, kEnd}},
    {{{9, 18, {-54, 72, -11, 1}}, {10, 18, {-49, -4, -28, 1}}, {11, 18, {-66, -35, 10, 1}},
      {12, 39, {-11, -44, 18, 1}}, {13, 39, {5, -68, -18, 1}}, {14, 39, {-4, -24, -2, 1}},
      {15, 39, {-2, -51, -1, 1}}, kEnd}},
    {{{27, 23, {54, 72, -11, 1}}, {28, 23, {49, -4, -28, 1}}, {29, 23, {66, -35, 10, 1}},
      {30, 41, {11, -44, 18, 1}}, {31, 41, {-5, -68, -18, 1}}, {32, 41, {4, -24, -2, 1}},
      {33, 41, {2, -51, -1, 1}}, kEnd}},
    {{{0, 1, {-71, 51, 9, 1}}, {1, 1, {-49, -17, -26, 1}}, {2, 1, {-66, -59, 4, 1}},
      {3, 33, {-7, -48, 3, 1}}, {4, 33, {15, -58, -36, 1}}, {5, 33, {2, -21, -10, 1}},
      {6, 33, {7, -47, -13, 1}}, kEnd}},
    {{{18, 5, {71, 51, 9, 1}}, {19, 5, {49, -17, -26, 1}}, {20, 5, {66, -59, 4, 1}},
      {21, 35, {7, -48, 3, 1}}, {22, 35, {-15, -58, -36, 1}}, {23, 35, {-2, -21, -10, 1}},
      {24, 35, {-7, -47, -13, 1}}, kEnd}},
    {{{5, 12, {-15, 9, 10, 1}}, {6, 12, {0, 51, 89, 1}}, {7, 12, {32, 5, 8, 1}},
      {8, 12, {0, -9, 60, 1}}, kEnd}},
    {{{14, 15, {0, -8, 60, 1}}, {15, 15, {21, 2, 5, 1}}, {16, 15, {0, 55, 95, 1}},
      {17, 15, {-17, 7, 19, 1}}, kEnd}},
    {{{16, 18, {-45, 30, -5, 1}}, {17, 18, {-57, -13, -8, 1}}, kEnd}},
    {{{34, 18, {45, 30, -5, 1}}, {35, 18, {57, -13, -8, 1}}, kEnd}},
};
// clang-format on
constexpr uint32_t kGroupCount = sizeof kGroups / sizeof kGroups[0];

struct DebrisWork {
  // One countdown per table row, not per part number.
  uint16_t counters[kGroupRows];
};
static_assert(sizeof(DebrisWork) == kArmourDebrisWorkBytes);

// Null when the descriptor reserves less than a whole DebrisWork; both users end the object then.
DebrisWork* work_of(GameObject* o) {
  const ObjectDescriptor* d = obj_descriptor_find(o->class_id, o->kind);
  if (d == nullptr || d->extra_size < sizeof(DebrisWork)) return nullptr;
  return reinterpret_cast<DebrisWork*>(o->extra_work.get());
}

// The row's part exists on the model and has a joint of its own.
bool usable(const Model* m, const ArmourPieceRow& r) {
  return r.part < m->part_count && r.part < m->joint_count;
}

void debris_init(GameObject* o) {
  sobj_standard_init(o);
  o->state = 0;
  if (Model* m = o->model.get()) {
    model_reset_light_colours(m);
    m->flags &= ~kModelUnlit;
  }
}

// Counts down the rows of the group that sobj5_c7_pose stored in sub, fades and hides their parts,
// and ends the object once the model shows none.
void debris_main(GameObject* o) {
  DebrisWork* w = work_of(o);
  Model* m = o->model.get();
  if (w == nullptr || m == nullptr || o->sub >= kGroupCount) {
    sobj_end(o);
    return;
  }
  const ArmourGroup& g = kGroups[o->sub];
  for (uint32_t i = 0; i < kGroupRows && g.rows[i].part != kRowEnd; ++i) {
    const ArmourPieceRow& r = g.rows[i];
    // A skipped row does not hold the object back, because the pose leaves its part hidden.
    if (!usable(m, r)) continue;
    uint16_t& c = w->counters[i];
    if (c != 0) {
      // From 300 the part is left unblended for 171 calls, blends at 128 on the 172nd and reaches
      // 0 on the 300th; the 301st hides it.
      if (--c <= kFadeFrom) model_part_set_alpha_blend(m, r.part, 0x64, c);
    } else {
      model_part(m, r.part)->flags |= kPartHidden;
    }
  }
  // The test reads the hidden bits and not the counters, so a group with no usable row ends at its
  // first main step.
  for (uint32_t p = 0; p < m->part_count; ++p)
    if ((model_part(m, p)->flags & kPartHidden) == 0) return;
  sobj_end(o);
}

}  // namespace

void sobj5_c7_run(GameObject* o) { sobj_kind_run(o, debris_init, debris_main); }

void sobj5_c7_create_from(GameObject* source, uint32_t group) {
  if (source == nullptr || group >= kGroupCount) {
    DbgReportOnce("armour debris", __LINE__);  // no such group
    return;
  }
  if (GameObject* o = obj_create_by_class(5, 0xc7, 0)) sobj5_c7_pose(o, source, group);
}

// The source must still have its model here, since the pieces are placed from its joints once and
// do not follow it afterwards.
void sobj5_c7_pose(GameObject* o, GameObject* source, uint32_t group) {
  if (group >= kGroupCount) return;
  Model* m = o->model.get();
  DebrisWork* w = work_of(o);
  const Model* from = source->model.get();
  if (m == nullptr || w == nullptr || from == nullptr) {
    sobj_end(o);
    return;
  }
  shatter_parts_hide(o, 0, m->part_count);
  for (uint16_t& c : w->counters) c = kPieceFrames;
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    if (m->types != 0) emu::to_ptr<uint8_t>(m->types)[j] = kJointPosedByObject;
    ModelJoint* joint = model_joint(m, j);
    // Without a parent the local matrix is the world pose; the translation is kept through the
    // rebuild and replaced below for the pieces shown.
    joint->parent_matrix = 0;
    joint->angles[0] = source->angles.x;
    joint->angles[1] = source->angles.y;
    joint->angles[2] = source->angles.z;
    const Vec4 keep = joint->local.row[3];
    calc_rot_matrix3_xyz(joint->local, source->angles);
    joint->local.row[3] = keep;
  }
  // debris_main looks up its rows by this, so it must match the group posed here.
  o->sub = uint8_t(group);
  static_cast<ActorObject*>(o)->target = source;
  o->position = source->position;
  o->angles = source->angles;
  Mat4 yaw;
  // The offsets are turned by the yaw alone, while the joints take all three angles.
  calc_rot_matrix_y(yaw, source->angles.y);
  JointBodySet* bodies = o->joint_bodies.get();
  for (const ArmourPieceRow& r : kGroups[group].rows) {
    if (r.part == kRowEnd) break;
    // The part is checked against the debris model and the joint against the source's, as each
    // number indexes a different model.
    if (!usable(m, r) || r.joint >= from->joint_count) continue;
    model_part(m, r.part)->flags &= ~kPartHidden;
    Vec4 turned;
    Vu0ApplyMatrix(turned, yaw, r.offset);
    const Mat4* at = model_world_matrix(from, r.joint);
    // With yaw 0 and the source joint at (100, 200, 300), the offset (-45, 30, -5) puts the piece
    // at (55, 230, 295). Without a world matrix the source's position stands in for the joint.
    const Vec4 base = at != nullptr ? at->row[3] : source->position;
    model_joint(m, r.part)->local.row[3] =
        Vec4{base.x + turned.x, base.y + turned.y, base.z + turned.z, 1.0f};
    // Without joint bodies the pieces get no kick and just fade where they were posed.
    if (bodies != nullptr) jbody_kick_random(bodies, r.part);
  }
}
