#pragma once
// What the controller kinds share inside the motion module.
#include <cstdint>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"

inline constexpr int kLineMotionBadKind = 4104;

// Fixed scratch of the probes: the body and the point it follows live in console memory.
struct MotionScratch {
  CollisionBody body;
  Vec4 point;
  uint32_t magic;  // kMotionScratchMagic while the block is ours
};
inline constexpr uint32_t kMotionScratchMagic = 0x4d4f5431;
MotionScratch* motion_scratch();

// The joint channel i drives, with its bind translation (row 3, w 1); null when the channel is
// skipped (joint past the model's joints, no attached model, or locked when check_lock).
ModelJoint* motion_channel_joint(const MotionController* c, uint8_t flags, uint32_t j,
                                 bool check_lock, Vec4* bind);

// Steps 1-4 of the single-motion starts; kind 3 starts at frame 0. 1 when started.
uint32_t motion_single_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags,
                             bool from_frame_0);
// The looping frame advance with the event words; returns the state.
uint32_t motion_advance_frame(MotionController* c);
// The blend step of kinds 2, 3 and 5.
void motion_blend_joints(MotionController* c);
// v (w 0) turned by rows 0-2 of the model's root matrix, added to the root vector.
void motion_add_root(const MotionController* c, Vec4* root, const float* v);
