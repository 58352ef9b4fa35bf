// The track accessors of the layered controller: every one answers its "none" value when the
// track names no layer.
#include "base/calc.h"
#include "class/c_motion.h"
#include "sdk/vu0_math.h"

// Every accessor below goes through this look-up. The track number wraps at four, so 5 means track
// 1. A set top bit, an index past the layer count or an absent layer array gives null.
MotionLayer* motion_track_layer(MotionControllerLayers* c, uint32_t n) {
  if (c == nullptr) return nullptr;
  const uint8_t t = c->track[n & 3];
  if ((t & 0x80) || t >= c->layer_count || c->layers.get() == nullptr) return nullptr;
  return c->layers.get() + t;
}

void motion_set_speed(MotionControllerLayers* c, int32_t speed, uint32_t n) {
  if (MotionLayer* l = motion_track_layer(c, n)) l->speed = speed;
}
int32_t motion_get_speed(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->speed : 0;
}
// Drops the 8 fraction bits: position 640 is frame 2. No layer gives -1, which can't be mistaken
// for frame 0.
int32_t motion_get_frame(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->position >> 8 : -1;
}
int32_t motion_get_end_frame(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->end_position >> 8 : -1;
}
int32_t motion_get_position(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->position : 0;
}
uint32_t motion_snap_to_frame(MotionControllerLayers* c, uint32_t n) {
  MotionLayer* l = motion_track_layer(c, n);
  if (l == nullptr) return 0;
  // Clears the fraction alone, so 0x2a0 becomes 0x200; shown_frame and the events stay as they
  // were.
  l->position &= ~0xff;
  return 1;
}
int32_t motion_get_shown_frame(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->shown_frame : 0;
}
uint32_t motion_get_event(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->event : 0;
}
uint32_t motion_get_prev_event(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->event2 : 0;
}
// Changes the layer's word; the controller's published copy keeps the bits until the next
// motion_layer_publish.
void motion_clear_event_bits(MotionControllerLayers* c, uint32_t bits, uint32_t n) {
  if (MotionLayer* l = motion_track_layer(c, n)) l->event &= ~bits;
}
void motion_clear_prev_event_bits(MotionControllerLayers* c, uint32_t bits, uint32_t n) {
  if (MotionLayer* l = motion_track_layer(c, n)) l->event2 &= ~bits;
}
void motion_clear_events(MotionControllerLayers* c, uint32_t n) {
  if (MotionLayer* l = motion_track_layer(c, n)) l->event = l->event2 = 0;
}
void motion_set_blend_weight(MotionControllerLayers* c, float w, uint32_t n) {
  if (MotionLayer* l = motion_track_layer(c, n)) {
    // With a total of 1 the weight is its own ratio, so code that divides remaining by total gets
    // w back.
    l->blend_total = 1.0f;
    l->blend_remaining = w;
  }
}
float motion_get_blend_weight(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->blend_remaining : 0.0f;
}
uint32_t motion_get_track_flags(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  return l ? l->flags : 0;
}
// Replaces the whole word, including the advance flag and the track bits that motion_layers_step
// reads, so a caller that wants to change one bit has to start from motion_get_track_flags.
void motion_set_track_flags(MotionControllerLayers* c, uint32_t flags, uint32_t n) {
  if (MotionLayer* l = motion_track_layer(c, n)) l->flags = flags;
}

// The position is stored as given, without a clamp to the motion's length.
uint32_t motion_set_position(MotionControllerLayers* c, int32_t position, uint32_t n) {
  MotionLayer* l = motion_track_layer(c, n);
  if (l == nullptr) return 0;
  l->position = position;
  // Keeps the shown frame in step with the new position; otherwise the next advance would collect
  // the events of all frames between the old place and the new one.
  l->shown_frame = position >> 8;
  // Moves the previous event word back into the current one, the reverse of the shift an advance
  // makes.
  l->event = l->event2;
  l->event2 = 0;
  // Publishes whichever track was set, not just track 0, so the controller's copies then describe
  // this layer.
  motion_layer_publish(c, l);
  return 1;
}

// Packs the bank's slot above the motion number: slot 2 with motion 0x15 gives 0x215. A bank in
// none of the four slots comes back with its low 16 bits all set, and a track without a layer
// gives 0xffff.
uint32_t motion_get_track_motion(MotionControllerLayers* c, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  if (l == nullptr) return 0xffff;
  for (uint32_t b = 0; b < 4; ++b)
    if (c->motion_bank[b] == l->bank) return b << 8 | l->motion;
  return l->bank | 0xffff;
}

// Turns the delta already sampled for this frame; the next motion_layer_root_step writes a new
// one, so the turn doesn't carry over.
void motion_turn_track_root(MotionControllerLayers* c, int32_t angle, uint32_t n) {
  MotionLayer* l = motion_track_layer(c, n);
  if (l == nullptr) return;
  Mat4 r;
  calc_rot_matrix_y(r, angle);
  Vec4 d{l->root_delta[0], l->root_delta[1], l->root_delta[2], l->root_delta[3]};
  Vu0ApplyMatrix(d, r, d);
  l->root_delta[0] = d.x;
  l->root_delta[1] = d.y;
  l->root_delta[2] = d.z;
  l->root_delta[3] = d.w;
}

void motion_get_track_root_delta(MotionControllerLayers* c, Vec4* out, uint32_t n) {
  const MotionLayer* l = motion_track_layer(c, n);
  *out = l ? Vec4{l->root_delta[0], l->root_delta[1], l->root_delta[2], l->root_delta[3]}
           : Vec4{0, 0, 0, 0};
}

void motion_layer_publish(MotionControllerLayers* c, const MotionLayer* l) {
  c->bank = l->bank;
  c->state = l->state;
  // Has to be saved before c->motion is overwritten. Publishing the same layer twice leaves
  // prev_motion equal to motion.
  c->prev_motion = c->motion;
  c->motion = l->motion;
  c->frame = l->position >> 8;
  c->last_frame = uint16_t(l->end_position >> 8);
  c->event = l->event;
  c->prev_event = l->event2;
  c->events = l->events;
  c->blend_remaining = l->blend_remaining;
  c->blend_total = l->blend_total;
  c->status = l->flags;
}
