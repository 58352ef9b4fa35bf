#pragma once
// Two-bone joint records of the layered controller: the limbs (legs, arms) that its motions
// describe by an end-effector target, a pole offset and orientations, solved every frame into
// the local matrices of a root, mid and end joint. Templates are per skeleton and shared by the
// layers; every layer has one record per template (same index). Both live in console memory.
#include <cstdint>

#include "class/c_motion.h"
#include "sdk/vu0_types.h"

// Template flags.
inline constexpr uint32_t kLimbTemplate = 0x2;  // set on every template
inline constexpr uint32_t kLimbTarget = 0x4;    // follows the floor; else a reach limb
inline constexpr uint32_t kLimbTwist = 0x40;
inline constexpr uint32_t kLimbBendNegated = 0x80;
inline constexpr uint32_t kLimbPoleNegated = 0x100;
inline constexpr uint32_t kLimbAxisRootToTarget = 0x200;
inline constexpr uint32_t kLimbTip = 0x400;
inline constexpr uint32_t kLimbEndFromMotion = 0x800;

// Joint flag of the joints that belong to a limb.
inline constexpr uint32_t kJointLimb = 0x20;

// Record flag: filled by this frame's sampling (cleared at the start of the frame).
inline constexpr uint32_t kJointRecordSampled = 0x1;

// 144 bytes.
struct alignas(16) JointRecordTemplate {
  float root_bind[4];  // bind translations, fourth float 1.0
  float mid_bind[4];
  float end_bind[4];
  float tip_offset[4];  // negated bind translation of the tip joint (tip limbs only)
  float reach;          // L1 + L2
  float l1_sq_minus_l2_sq;
  float two_l1;
  float l1_sq_plus_l2_sq;
  float inv_two_l1_l2;
  float root_angle_factor;  // -1.0 with kLimbBendNegated
  float bend_angle_factor;
  float pole_factor;  // -1.0 with kLimbPoleNegated
  uint32_t flags;
  uint32_t joint_type;
  uint32_t root_joint;
  uint32_t mid_joint;
  uint32_t end_joint;
  uint32_t root_parent;
  uint32_t prior_parent;  // parent of joint root - 1 (types 5, 6, 13, 14); not read
  uint32_t twist_joint;   // types 13, 14
  uint32_t tip_joint;     // types 3, 4, 17, 18
  uint32_t axis_row;      // the motion_matrix_blend index and row of the limb's matrices
  uint32_t second_row;    // 2
  uint8_t spare[4];
};
static_assert(sizeof(JointRecordTemplate) == 144);

// 256 bytes.
struct alignas(16) JointRecord {
  float pole[4];           // pole offset, fourth word 0
  float target[4];         // end-effector position in the model's space, fourth word 1.0
  float end_angles[4];     // radians about x, y, z
  float extra_angles[4];   // tip orientation or root twist; (0, 0, 0, 1) without such a channel
  Mat4 end_matrix;         // E: rows 0-2 orientation, row 3 world position
  Mat4 parent_matrix;      // W: world matrix of the root joint's parent
  float root_position[4];  // H, world
  float pole_point[4];     // K, world
  uint32_t flags;
  // The last solve's limb axis and bend-plane normal (world, unit), which a target on the root
  // or a pole on the limb's line falls back to; zero before the first solve.
  float last_axis[3];
  float last_normal[3];
  uint32_t spare;
};
static_assert(sizeof(JointRecord) == 256);

// Report sites of the limbs.
inline constexpr int kLineMotionBadLimb = 4120;    // not a limb, or its joints past the skeleton
inline constexpr int kLineMotionPoseIndex = 4121;  // a pose index past the pose buffers

// Fills template t for the special joint j with the flags of its type and marks the limb's
// joints; called by motion_layers_assign for each special joint while templates remain. False
// (with a report, t and the joints untouched) when j is no limb type or the limb's joints run
// past the model's joints or the pose buffers: such a joint gets no template.
bool motion_joint_record_setup(Model* model, JointRecordTemplate* t, uint32_t joint,
                               uint32_t flags);
// The highest joint index the limb of a special joint of this type uses (its end, tip or twist
// joint); joint itself for other types.
uint32_t motion_limb_last_joint(uint32_t joint, uint32_t type);
// The layer's record whose template has this root joint (first in template order), or null.
JointRecord* motion_find_joint_record(MotionControllerLayers* c, MotionLayer* l, uint32_t joint);

// The three passes the object code runs after the step and before the blend step (kind-1
// controllers only); root is the object's position.
void motion_layers_write_pose(MotionControllerLayers* c);
void motion_layers_blend(MotionControllerLayers* c);
void motion_layers_sample(MotionControllerLayers* c, const Vec4* root);

void motion_joint_record_place(MotionControllerLayers* c, const JointRecordTemplate* t,
                               JointRecord* r, Mat4* pose);
void motion_joint_record_blend(const JointRecordTemplate* t, JointRecord* base,
                               const JointRecord* overlay, float weight);
void motion_joint_record_solve(MotionControllerLayers* c, const JointRecordTemplate* t,
                               JointRecord* r, Mat4* pose, const Vec4* root);
