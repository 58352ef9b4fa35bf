#pragma once
// What the layered controller's files share: layer flags, the joint mask, the callbacks and the
// bound on pose indexes.
#include <cstdint>

#include "class/c_model.h"
#include "class/c_motion.h"

inline constexpr int kLineLayerCallback = 4108;

// Layer flags.
inline constexpr uint32_t kLayerTrackBits = 0x3;
inline constexpr uint32_t kLayerMaskB = 0x1;
inline constexpr uint32_t kLayerOverlay = 0x2;
inline constexpr uint32_t kLayerMaskA = 0x4;
inline constexpr uint32_t kLayerAdvance = 0x8;
inline constexpr uint32_t kLayerSameMotionGoesOn = 0x10;
inline constexpr uint32_t kLayerNoBlend = 0x20;
inline constexpr uint32_t kLayerRootMotion = 0x40;
inline constexpr uint32_t kLayerBackwardsFlag = 0x80;
inline constexpr uint32_t kLayerBlendRootFromStart = 0x100;
inline constexpr uint32_t kLayerOverlayRootLinear = 0x200;
inline constexpr uint32_t kLayerOverlayRootLength = 0x400;
inline constexpr uint32_t kLayerPrevAtStart = 0x800;
inline constexpr uint32_t kLayerPrevStepBack = 0x1000;
inline constexpr uint32_t kLayerPrevZero = 0x2000;
inline constexpr uint32_t kLayerKeepState = 0x4000;
inline constexpr uint32_t kLayerPlaceStart = 0x10000;
inline constexpr uint32_t kLayerPlacePending = 0x20000;
inline constexpr uint32_t kLayerHold = 0x40000;
inline constexpr uint32_t kLayerHeld = 0x80000;

// Controller flag: the attached model's joint follows its bone.
inline constexpr uint32_t kMotionJointAttached = 0x800;

// True when the joint passes the layer's joint mask: with 0x4 only joints with flag 0x4, with
// 0x1 (and not 0x4) only joints with flag 0x2.
inline bool motion_layer_mask_passes(uint32_t layer_flags, uint16_t joint_flags) {
  if (layer_flags & kLayerMaskA) return (joint_flags & kJointMaskA) != 0;
  if (layer_flags & kLayerMaskB) return (joint_flags & kJointMaskB) != 0;
  return true;
}

// The pose buffer a layer samples into: 1 for overlays, else 0.
inline uint32_t motion_layer_pose_index(uint32_t layer_flags) { return (layer_flags >> 1) & 1; }

// False, with one report (shared with the limbs' passes), when a pose index lies past the 64
// matrices of a pose buffer.
bool motion_pose_index_ok(uint32_t index);

// The joint type byte of joint j (0 when the model has no such joint).
uint8_t motion_joint_type(const Model* m, uint32_t j);

// Calls the controller's callback `which` (kLayerCallback*) when its word names one.
inline constexpr uint32_t kLayerCallbackStart = 0;
inline constexpr uint32_t kLayerCallbackSample = 1;
inline constexpr uint32_t kLayerCallbackBlend = 2;
void motion_layers_callback(MotionControllerLayers* c, uint32_t which, Mat4* pose, float t);

// Fills the joint record of the limb whose first channel is i on joint j (pose index pj) of
// model m; the index of the first channel after the limb's.
uint32_t motion_layer_sample_limb(MotionControllerLayers* c, MotionLayer* l, Model* m, uint32_t i,
                                  uint32_t j, uint32_t pj);
