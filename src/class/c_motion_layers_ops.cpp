// The layered controller's record set-up and its per-frame operations: which layers advance, the
// start of a motion on a track, and the frame's step with the root motion of track 0.
#include <algorithm>
#include <cstring>

#include <initializer_list>

#include "class/c_motion_data.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_layers_internal.h"
#include "diag/dbg_output.h"
#include "sdk/vu0_math.h"

// Prepares a layered controller and decides, frame by frame, which of its layers play. Each frame
// first clears the advance flags, and keeping or starting a track sets its flag again for the
// later passes. A start loads the motion record's channels and timing into the layer, saves the
// joints' matrices for the blend step and primes the root samples from which movement is measured.
// Positions count 256 to a frame throughout.
void motion_layers_init(MotionControllerLayers* c, uint32_t layers, uint32_t records) {
  motion_base_init(c);
  for (Mat4& m : c->track_root) m = Mat4{};
  std::memset(c->spare16, 0, sizeof(c->spare16));
  c->layers = nullptr;
  c->joint_templates = 0;
  c->eval_layer = nullptr;
  c->eval_position = 0;
  c->eval_time = 0;
  c->lift_limit = 100.0f;
  c->layer_count = uint8_t(layers);
  c->record_count = uint8_t(records);
  c->pose_slot = 0;
  c->pivot_joint = 255;
  for (uint8_t& t : c->track) t = 255;
}

namespace {

MotionControllerLayers* layered(MotionController* c) {
  return c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

JointRecord* layer_records(const MotionLayer* l) {
  return l->joint_records ? emu::to_ptr<JointRecord>(l->joint_records) : nullptr;
}

// Points the controller's shared evaluation fields at the layer and position, then evaluates the
// root channel; position 640 gives time 2.5. The fields stay set afterwards, and the caller must
// have checked that the layer has a root channel.
void eval_root_at(MotionControllerLayers* c, MotionLayer* l, int32_t position, float* out) {
  c->eval_layer = emu::cptr<MotionLayer>(l);
  c->eval_position = position;
  c->eval_time = float(position) / 256.0f;
  const uint32_t mode = (l->flags & kLayerBackwardsFlag) ? kEvalBackwards : 0;
  motion_layer_eval_channel(c, out, l->root_channel, mode);
}

// Every joint of the model and of the attached model that passes the mask keeps its local
// matrix as the source of the start's blend.
void save_blend_sources(MotionControllerLayers* c, uint32_t flags) {
  for (Model* m : {c->model.get(), c->attached.get()}) {
    if (m == nullptr || m->joints == 0) continue;
    for (uint32_t j = 0; j < m->joint_count; ++j) {
      ModelJoint* joint = model_joint(m, j);
      // Copied now because the blend step overwrites local, and it later reads this copy as the
      // pose to blend from.
      if (motion_layer_mask_passes(flags, joint->flags)) joint->blend_source = joint->local;
    }
  }
}

void start_root(MotionControllerLayers* c, MotionLayer* l, uint32_t flags, uint32_t g) {
  // The value 255, left when no channel is the root, has this bit set; zeroed samples then give no
  // root movement.
  if (l->root_channel & 0x80) {
    for (float* v : {l->root_last, l->root_prev, l->root_delta, l->root_delta_start})
      std::memset(v, 0, 4 * sizeof(float));
    return;
  }
  float v[4] = {0, 0, 0, 0};
  eval_root_at(c, l, l->end_position, v);
  std::memcpy(l->root_last, v, sizeof v);
  float prev[4] = {0, 0, 0, 0};
  // The loop's length w is one frame past the last: last frame 9 gives e = 2304 and w = 2560.
  const int32_t p = l->position, s = l->speed, e = l->end_position, w = e + 256;
  if (flags & kLayerPrevAtStart) {
    eval_root_at(c, l, p, prev);
  } else if (flags & kLayerPrevStepBack) {
    // One step before the start, wrapped round the loop: forwards from 0 at speed 256 gives 0 -
    // 256 + 2560 = 2304, the last frame; backwards from 2304 gives 2560, which wraps to 0.
    int32_t q;
    if (l->flags & kLayerBackwardsFlag) {
      q = p + s;
      if (q >= w) {
        q -= w;
        l->state = kLayerWrappedBackwards;
      }
    } else if (p < s) {
      q = p - s + w;
      l->state = kLayerWrappedForwards;
    } else {
      q = p - s;
    }
    eval_root_at(c, l, q, prev);
  } else if (!(flags & kLayerPrevZero) && g != 0) {
    eval_root_at(c, l, p, prev);
  }
  // Unlike root_last, root_prev drops whatever the channel put in the fourth component.
  prev[3] = 0;
  std::memcpy(l->root_prev, prev, sizeof prev);
}

}  // namespace

void motion_layers_begin_frame(MotionController* base) {
  MotionControllerLayers* c = layered(base);
  if (c == nullptr || c->layers.get() == nullptr) return;
  for (uint32_t i = 0; i < c->layer_count; ++i) {
    MotionLayer* l = c->layers.get() + i;
    l->flags &= ~kLayerAdvance;
    // The limb solve skips records without this flag, so a limb not sampled this frame is not
    // solved from old values.
    if (JointRecord* r = layer_records(l))
      for (uint32_t k = 0; k < c->record_count; ++k) r[k].flags &= ~kJointRecordSampled;
  }
}

uint32_t motion_layers_keep(MotionController* base, uint32_t track) {
  MotionLayer* l = motion_track_layer(layered(base), track);
  if (l == nullptr) return kLayerNoMotion;
  // A held layer keeps its advance flag clear, so the blend step passes it over.
  if (l->flags & kLayerHeld) return 0;
  l->flags |= kLayerAdvance;
  if ((l->flags & kLayerSameMotionGoesOn) && l->speed == 256) return l->state & 3;
  return l->state;
}

uint32_t motion_layers_start(MotionController* base, uint32_t bank, uint32_t code, uint32_t flags) {
  MotionBankScope scope(bank);
  MotionControllerLayers* c = layered(base);
  MotionLayer* l = motion_track_layer(c, flags & kLayerTrackBits);
  if (l == nullptr) return 0;
  // The code packs motion, blend frames and start frame: 0x00050a03 is motion 3, blended over 10
  // frames, from frame 5.
  const uint32_t n = code & 0xff;
  const uint32_t record = motion_bank_record(bank, n);
  MotionRecordInfo r;
  if (record == 0 || !motion_record_info(record, &r)) {
    l->record = 0;
    return 0;
  }
  // The same record in the same direction plays on from where it is, with its position, blend and
  // other flags untouched.
  if ((flags & kLayerSameMotionGoesOn) && n == l->motion && record == l->record &&
      !((flags ^ l->flags) & kLayerBackwardsFlag)) {
    l->flags |= kLayerAdvance;
    return 0;
  }

  uint32_t channels = r.channel_count;
  if (channels > kLayerChannels) {
    DbgReportOnce(kMotionModule, kLineMotionChannels);
    channels = kLayerChannels;
  }
  // If several channels carry both root bits, the last one wins.
  l->root_channel = 255;
  for (uint32_t i = 0; i < channels; ++i) {
    l->channel_data[i] = record + motion_read_u32(r.offsets + 4 * i);
    l->cursor[i][0] = l->cursor[i][1] = l->cursor[i][2] = 0;
    const uint8_t cf = motion_read_u8(r.flag_bytes + i);
    if ((cf & (kChannelRoot | kChannelTranslation)) == (kChannelRoot | kChannelTranslation))
      l->root_channel = uint8_t(i);
  }
  if (Model* m = c->model.get(); m != nullptr && m->joints != 0)
    for (uint32_t j = 0; j < m->joint_count; ++j) model_joint(m, j)->flags &= ~kJointLayerDriven;

  uint32_t f = (code >> 8) & 0xff;
  if (c->flags & kMotionSkipBlend) {
    c->flags &= ~kMotionSkipBlend;
    f = 0;
  }
  if (!(flags & kLayerNoBlend)) {
    if (f == 0 || (flags & kLayerOverlay)) {
      l->blend_total = l->blend_remaining = 0;
    } else {
      l->blend_total = float(f);
      // With f = 4 the blend step uses weights 3/4, 2/4 and 1/4 of the saved pose, then stops at
      // 0; f = 1 blends nothing.
      l->blend_remaining = float(f - 1);
      if (flags & kLayerBlendRootFromStart)
        std::memcpy(l->root_delta_start, l->root_delta, sizeof l->root_delta);
      save_blend_sources(c, flags);
    }
  }

  const uint32_t last = r.frame_count - 1u;
  // A start frame past the motion starts at its last frame, events included.
  const uint32_t g = code >= 0xffff0000u ? last : std::min(code >> 16, last);
  l->record = record;
  l->motion = uint8_t(n);
  l->channel_count = uint8_t(channels);
  l->flag_bytes = r.flag_bytes;
  l->joint_bytes = r.joint_bytes;
  l->events = r.events;
  l->position = int32_t(g * 256);
  l->end_position = int32_t(last * 256);
  l->shown_frame = int32_t(g);
  l->speed = 256;
  l->last_frame = float(last);
  l->event = motion_event_at(r.events, int32_t(g));
  l->event2 = 0;
  l->bank = bank;
  l->flags = flags | kLayerAdvance | ((flags & kLayerPlaceStart) ? kLayerPlacePending : 0);
  if (!(flags & kLayerKeepState)) l->state = 0;
  // Comes after the position, speed, flags and state are set: it reads them, and a wrapped step
  // back writes a state that the reset above would otherwise erase.
  start_root(c, l, flags, g);

  motion_layers_callback(c, kLayerCallbackStart, motion_pose_buffer(motion_layer_pose_index(flags)),
                         0.0f);
  if (l == motion_track_layer(c, 0)) motion_layer_publish(c, l);
  // Only a newly loaded motion gives 1; a missing record and a motion that goes on both give 0.
  return 1;
}
