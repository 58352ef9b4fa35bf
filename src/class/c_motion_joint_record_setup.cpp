// The per-skeleton limb templates: which joints a special joint's limb spans, their bind
// offsets and the constants of the law of cosines the solve uses every frame.
#include <cmath>

#include "class/c_model.h"
#include "class/c_motion_data.h"
#include "class/c_motion_joint_record.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {

struct LimbShape {
  uint8_t mid, end;  // offsets from the root joint
  uint8_t twist;     // 0 = none
  uint8_t tip;       // 0 = none
  uint8_t axis_row;  // 1: bends about x, 0: about y
};

// Indexed by joint type; types without a limb have end 0.
constexpr LimbShape kLimbShapes[19] = {
    {},
    {},
    {},
    {1, 2, 0, 3, 1},  // 3
    {1, 2, 0, 3, 1},  // 4
    {1, 2, 0, 0, 0},  // 5
    {1, 2, 0, 0, 0},  // 6
    {},
    {},
    {1, 2, 0, 0, 1},  // 9
    {1, 2, 0, 0, 1},  // 10
    {1, 2, 0, 0, 1},  // 11
    {1, 2, 0, 0, 1},  // 12
    {2, 3, 1, 0, 0},  // 13
    {2, 3, 1, 0, 0},  // 14
    {1, 2, 0, 0, 1},  // 15
    {1, 2, 0, 0, 1},  // 16
    {1, 2, 0, 3, 1},  // 17
    {1, 2, 0, 3, 1},  // 18
};

const LimbShape* limb_shape(uint32_t type) {
  if (type >= sizeof(kLimbShapes) / sizeof(kLimbShapes[0])) return nullptr;
  const LimbShape& s = kLimbShapes[type];
  return s.end != 0 ? &s : nullptr;
}

// Types whose root also has the joint before it in its chain (parent of root - 1 is kept).
bool has_prior_parent(uint32_t type) { return type == 5 || type == 6 || type == 13 || type == 14; }

void set_point(float* out, const Vec4& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = 1.0f;
}

}  // namespace

uint32_t motion_limb_last_joint(uint32_t joint, uint32_t type) {
  const LimbShape* s = limb_shape(type);
  if (s == nullptr) return joint;
  uint32_t last = joint + s->end;
  if (s->tip != 0 && joint + s->tip > last) last = joint + s->tip;
  return last;
}

bool motion_joint_record_setup(Model* model, JointRecordTemplate* t, uint32_t joint,
                               uint32_t flags) {
  if (model == nullptr || t == nullptr || joint >= model->joint_count) {
    DbgReportOnce(kMotionModule, kLineMotionBadLimb);
    return false;
  }
  const uint8_t* types = emu::to_ptr<uint8_t>(model->types);
  const uint8_t* parents = emu::to_ptr<uint8_t>(model->parents);
  const Vec4* binds = emu::to_ptr<Vec4>(model->binds);
  const uint32_t type = types[joint];
  const LimbShape* s = limb_shape(type);
  // A limb running past the skeleton (or the pose buffers) would flag and pose joints that do
  // not exist.
  const uint32_t last = motion_limb_last_joint(joint, type);
  if (s == nullptr || last >= model->joint_count || last >= kPoseBufferJoints) {
    DbgReportOnce(kMotionModule, kLineMotionBadLimb);
    return false;
  }

  ModelJoint* joints = model_joint(model, 0);
  for (uint32_t k = joint; k <= joint + s->end; ++k) joints[k].flags |= kJointLimb;

  const uint32_t mid = joint + s->mid;
  const uint32_t end = joint + s->end;
  set_point(t->root_bind, binds[joint]);
  set_point(t->mid_bind, binds[joint + 1]);
  set_point(t->end_bind, binds[end]);
  if (s->tip != 0) {
    const Vec4& b = binds[joint + s->tip];
    set_point(t->tip_offset, Vec4{-b.x, -b.y, -b.z, 1.0f});
  } else {
    set_point(t->tip_offset, Vec4{});
  }

  const float l1 = binds[joint + 1].w;
  const float l2 = binds[end].w;
  t->reach = l1 + l2;
  t->l1_sq_minus_l2_sq = l1 * l1 - l2 * l2;
  t->two_l1 = 2.0f * l1;
  t->l1_sq_plus_l2_sq = l1 * l1 + l2 * l2;
  // A bone of no length cannot bend; the solve keeps such a limb straight.
  const float two_l1_l2 = 2.0f * l1 * l2;
  if (!(std::fabs(two_l1_l2) > 0.0f)) DbgReportOnce(kMotionModule, kLineMotionBadLimb);
  t->inv_two_l1_l2 = std::fabs(two_l1_l2) > 0.0f ? 1.0f / two_l1_l2 : 0.0f;
  t->root_angle_factor = (flags & kLimbBendNegated) ? -1.0f : 1.0f;
  t->bend_angle_factor = t->root_angle_factor;
  t->pole_factor = (flags & kLimbPoleNegated) ? -1.0f : 1.0f;

  t->flags = flags;
  t->joint_type = type;
  t->root_joint = joint;
  t->mid_joint = mid;
  t->end_joint = end;
  t->root_parent = parents[joint];
  t->prior_parent = has_prior_parent(type) && joint > 0 ? parents[joint - 1] : 0;
  t->twist_joint = s->twist != 0 ? joint + s->twist : 0;
  t->tip_joint = s->tip != 0 ? joint + s->tip : 0;
  t->axis_row = s->axis_row;
  t->second_row = 2;
  return true;
}

JointRecord* motion_find_joint_record(MotionControllerLayers* c, MotionLayer* l, uint32_t joint) {
  if (c == nullptr || l == nullptr || c->joint_templates == 0 || l->joint_records == 0)
    return nullptr;
  const JointRecordTemplate* t = emu::to_ptr<JointRecordTemplate>(c->joint_templates);
  JointRecord* r = emu::to_ptr<JointRecord>(l->joint_records);
  for (uint32_t i = 0; i < c->record_count; ++i)
    if ((t[i].flags & kLimbTemplate) && t[i].root_joint == joint) return &r[i];
  return nullptr;
}
