// The layered controller's frame step: every advancing layer sampled into its pose buffer, and
// track 0's root motion (with the overlay's and the start's root blending, the posture's factors
// and lift) moving the object; then the blend step that writes the frame's pose into the joints.
#include <cmath>

#include "class/c_motion_data.h"
#include "class/c_motion_layers_internal.h"
#include "sdk/vu0_math.h"

namespace {

// The kind is checked before the downcast, so a controller of another kind gives null.
MotionControllerLayers* layered(MotionController* c) {
  return c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

bool advancing(const MotionLayer* l) { return l != nullptr && (l->flags & kLayerAdvance); }

Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0};
}
Vec4 vec(const float* v) { return Vec4{v[0], v[1], v[2], v[3]}; }
float length3(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Track 0's root delta with track 2's overlay root blending and the start's.
Vec4 root_motion(MotionControllerLayers* c, const MotionLayer* l0) {
  Vec4 v = vec(l0->root_delta);
  if (const MotionLayer* l2 = motion_track_layer(c, 2); advancing(l2)) {
    const Vec4 d = vec(l2->root_delta);
    const float w = l2->blend_remaining;
    if (l2->flags & kLayerOverlayRootLinear) {
      v = lerp(v, d, w);
    } else if (l2->flags & kLayerOverlayRootLength) {
      // Blends length and direction separately, so that opposed or crossing directions don't
      // shorten the step. With (2,0,0), (0,0,4) and w 0.5 the length is 3, while the plain blend
      // (1,0,2) is only about 2.24 long and gets stretched to 3.
      const float len = length3(v) + (length3(d) - length3(v)) * w;
      Vec4 dir = lerp(v, d, w);
      const float dl = length3(dir);
      v = dl > 0 ? Vec4{dir.x / dl * len, dir.y / dl * len, dir.z / dl * len, 0} : dir;
    }
  }
  // The start's share fades as the blend runs out: 2 remaining of 8 gives it a quarter. The zero
  // tests also keep the division valid.
  if ((l0->flags & kLayerBlendRootFromStart) && l0->blend_remaining != 0 && l0->blend_total != 0)
    v = lerp(v, vec(l0->root_delta_start), l0->blend_remaining / l0->blend_total);
  // With w at 0 the vector is a direction, so the translation in the model's root matrix drops out
  // when it is applied.
  v.w = 0;
  return v;
}

}  // namespace

uint32_t motion_layers_step(MotionController* base, Vec4* root) {
  MotionControllerLayers* c = layered(base);
  if (c == nullptr || c->layers.get() == nullptr) return 0;
  const uint32_t slot = c->pose_slot < kPoseBufferJoints ? c->pose_slot : 0;
  uint32_t advanced = 0;
  for (uint32_t i = 0; i < c->layer_count; ++i) {
    MotionLayer* l = c->layers.get() + i;
    if (!(l->flags & kLayerAdvance)) continue;
    Mat4* pose = motion_pose_buffer(motion_layer_pose_index(l->flags));
    // The result is kept for the next frame, when motion_layer_root_step uses it to correct the
    // delta across a wrap.
    l->state = motion_layer_sample(c, l, pose, root);
    c->track_root[l->flags & kLayerTrackBits] = pose[slot];
    ++advanced;
  }

  MotionLayer* l0 = motion_track_layer(c, 0);
  if (l0 == nullptr) return advanced;
  // Published even when track 0 isn't advancing, so the controller's copies still follow it.
  motion_layer_publish(c, l0);
  if (!advancing(l0)) return advanced;
  if (!(l0->flags & kLayerRootMotion)) {
    c->root_step[0] = c->root_step[1] = c->root_step[2] = 0;
    c->root_step[3] = 1.0f;
    return advanced;
  }
  Vec4 v = root_motion(c, l0);
  const PostureBlock* posture = c->posture.get();
  // Read after the sampling loop, since a layer with its place-root flag set writes *root there.
  Vec4 b = root ? *root : Vec4{0, 0, 0, 1};
  // Counterpart of the lift that motion_adapt_to_ground subtracts from the position; without it
  // the sink would add up from step to step.
  if (posture != nullptr && !(c->flags & kMotionPostureHeld)) b.y += posture->lift;
  // The factors act along the model's own x and z, so they must be applied before the turn by its
  // root matrix.
  if (posture != nullptr && (c->flags & kMotionPostureActive) && !(c->flags & 0x40)) {
    v.x *= posture->side;
    v.z *= posture->front;
  }
  Vec4 turned = v;
  if (const Model* m = c->model.get()) Vu0ApplyMatrix(turned, m->root, v);
  if (root != nullptr) *root = Vec4{b.x + turned.x, b.y + turned.y, b.z + turned.z, root->w};
  c->root_step[0] = turned.x;
  c->root_step[1] = turned.y;
  c->root_step[2] = turned.z;
  c->root_step[3] = 0;
  return advanced;
}
