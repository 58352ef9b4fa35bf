// The layered controller's per-layer advance: the 24.8 position moved by the 8.8 speed in the
// direction of play, the events of every frame passed, and the root delta kept continuous when
// the motion wraps.
#include "class/c_motion.h"
#include "class/c_motion_data.h"

namespace {

inline constexpr uint32_t kLayerBackwards = 0x80;
inline constexpr uint32_t kLayerHoldAtEnd = 0x40000;
inline constexpr uint32_t kLayerPlaceRoot = 0x20000;
inline constexpr uint32_t kLayerScaleRoot = 0x100000;
inline constexpr uint32_t kLayerScaleRootZ = 0x200000;

// a mod w in [0, w): a speed longer than the whole motion still lands inside it.
int32_t wrap_position(int64_t a, int32_t w) {
  const int64_t r = a % w;
  return int32_t(r < 0 ? r + w : r);
}

}  // namespace

uint32_t motion_layer_advance(MotionLayer* l, uint32_t event_mask) {
  MotionBankScope scope(l->bank);
  if (l->record == 0) return kLayerNoMotion;
  const int32_t e = l->end_position < 0 ? 0 : l->end_position;
  const int32_t w = e + 256;
  const int32_t s = l->speed;
  const bool backwards = (l->flags & kLayerBackwards) != 0;
  int64_t p = l->position;
  uint32_t result = 0;
  if (backwards) {
    if (p < s) {
      result = kLayerWrappedBackwards;
      p = wrap_position(p + w - s, w);
    } else {
      p -= s;
      if (p < s) result = kLayerReachedStart;
    }
  } else {
    p += s;
    if (p >= w) {
      result = kLayerWrappedForwards;
      p = wrap_position(p, w);
    } else if (p > e - s) {
      result = kLayerLastStep;
    }
  }
  if (result != 0 && (l->flags & kLayerHoldAtEnd)) {
    l->speed = 0;
    p = backwards ? 0 : e;
  }

  l->event2 = l->event;
  const int32_t last = e >> 8;
  const int32_t old = l->shown_frame;
  const int32_t m = int32_t(p >> 8);
  l->shown_frame = m;
  if (m == old) {
    l->event = motion_event_at(l->events, m) & ~event_mask;
  } else {
    // Every frame after the old one up to the new one, so a fast layer misses no event; a
    // shown frame outside the motion stops after one pass.
    // A step of a whole pass or more passes every frame.
    const bool every = s >= w;
    uint32_t acc = 0;
    int32_t f = old;
    for (int32_t n = 0; n <= last; ++n) {
      if (backwards)
        f = f <= 0 || f > last ? last : f - 1;
      else
        f = f >= last || f < 0 ? 0 : f + 1;
      acc |= motion_event_at(l->events, f);
      if (f == m && !every) break;
    }
    l->event = acc;
  }
  l->position = int32_t(p);
  return result;
}

void motion_layer_root_step(MotionControllerLayers* c, MotionLayer* l, Vec4* root) {
  if (l->root_channel & 0x80) {
    for (float& d : l->root_delta) d = 0;
    return;
  }
  c->eval_layer = emu::cptr<MotionLayer>(l);
  c->eval_position = l->position;
  c->eval_time = float(l->position) / 256.0f;
  const bool backwards = (l->flags & kLayerBackwards) != 0;
  float v[4] = {0, 0, 0, 0};
  motion_layer_eval_channel(c, v, l->root_channel, backwards ? kEvalBackwards : 0);
  if (l->flags & kLayerPlaceRoot) {
    l->flags &= ~kLayerPlaceRoot;
    if (root != nullptr) *root = Vec4{v[0], v[1], v[2], root->w};
    for (float& d : l->root_delta) d = 0;
  } else {
    // Across a wrap the two samples lie one whole pass of the motion apart.
    float prev[3] = {l->root_prev[0], l->root_prev[1], l->root_prev[2]};
    float now[3] = {v[0], v[1], v[2]};
    for (int k = 0; k < 3; ++k) {
      if (backwards && l->state == kLayerWrappedBackwards) prev[k] += l->root_last[k];
      if (!backwards && l->state == kLayerWrappedForwards) now[k] += l->root_last[k];
      l->root_delta[k] = now[k] - prev[k];
    }
    l->root_delta[3] = 0;
    if (l->flags & kLayerScaleRoot)
      for (int k = 0; k < 3; ++k) l->root_delta[k] *= c->scale;
    if (l->flags & kLayerScaleRootZ) l->root_delta[2] *= c->scale;
  }
  for (int k = 0; k < 3; ++k) l->root_prev[k] = v[k];
  l->root_prev[3] = 0;
}
