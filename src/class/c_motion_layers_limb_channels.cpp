// The channels of a two-bone limb: the pole offset, the target and the orientations that fill
// the layer's joint record of the limb's first joint, in the order its joint type gives.
#include "class/c_motion_data.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_layers_internal.h"

namespace {

// The limbs' channel orders after the pole offset.
enum LimbOrder { kOrderNone, kOrderTip, kOrderTwist, kOrderEndTarget, kOrderTarget };

LimbOrder limb_order(uint8_t type) {
  switch (type) {
    case 3:
    case 4:
    case 17:
    case 18:
      return kOrderTip;
    case 5:
    case 6:
    case 13:
    case 14:
      return kOrderTwist;
    case 9:
    case 10:
    case 15:
    case 16:
      return kOrderEndTarget;
    case 11:
    case 12:
      return kOrderTarget;
    default:
      return kOrderNone;
  }
}

// Joints past the limb's first that its record poses.
uint32_t limb_joints_after(uint8_t type) {
  switch (type) {
    case 3:
    case 4:
    case 13:
    case 14:
    case 17:
    case 18:
      return 3;
    default:
      return 2;
  }
}

struct ChannelReader {
  MotionControllerLayers* c;
  MotionLayer* l;
  uint32_t count;
  uint32_t mode;
  uint32_t next;

  void take(float* out, uint32_t extra = 0) {
    if (next < count) motion_layer_eval_channel(c, out, next, mode | extra);
    ++next;
  }
  // Measured from the root: the root sample of this frame taken off.
  void take_relative(float* out) {
    take(out, kEvalAddLastRoot);
    for (int k = 0; k < 3; ++k) out[k] -= l->root_prev[k];
  }
};

}  // namespace

uint32_t motion_layer_sample_limb(MotionControllerLayers* c, MotionLayer* l, Model* m, uint32_t i,
                                  uint32_t j, uint32_t pj) {
  const uint32_t count = l->channel_count < kLayerChannels ? l->channel_count : kLayerChannels;
  JointRecord* r = motion_find_joint_record(c, l, pj);
  if (r == nullptr) {
    // The limb's further channels lie on its ordinary joints: consumed unsampled.
    uint32_t k = i + 1;
    while (k < count && motion_joint_type(m, motion_read_u8(l->joint_bytes + k)) == 1) ++k;
    return k;
  }
  ChannelReader rd{c, l, count, (l->flags & kLayerBackwardsFlag) ? kEvalBackwards : 0, i};
  rd.take(r->pole);
  const uint8_t type = motion_joint_type(m, j);
  switch (limb_order(type)) {
    case kOrderTip:
      rd.take(r->extra_angles);
      rd.take_relative(r->target);
      rd.take(r->end_angles);
      break;
    case kOrderTwist:
      if (rd.next < count && motion_read_u8(l->joint_bytes + rd.next) == j) {
        rd.take(r->extra_angles);
      } else {
        for (int k = 0; k < 3; ++k) r->extra_angles[k] = 0;
        r->extra_angles[3] = 1.0f;
      }
      rd.take(r->end_angles);
      rd.take(r->target);
      break;
    case kOrderEndTarget:
      rd.take(r->end_angles);
      rd.take_relative(r->target);
      break;
    case kOrderTarget:
      rd.take_relative(r->target);
      break;
    case kOrderNone:
      break;
  }
  r->flags |= kJointRecordSampled;
  const uint32_t after = limb_joints_after(type);
  for (uint32_t k = 1; k <= after; ++k)
    if (j + k < m->joint_count) model_joint(m, j + k)->flags |= kJointLayerDriven;
  return rd.next > count ? count : rd.next;
}
