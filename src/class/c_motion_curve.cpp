// Hermite key curves of the layered controller, evaluated at fractional frames with a cursor
// per component that remembers where the last search ended.
#include "class/c_motion_data.h"
#include "diag/dbg_output.h"

namespace {

// One curve: N, N frames, then at the next multiple of 4 N keys of (value, in, out).
struct Curve {
  uint32_t at = 0;
  uint32_t count = 0;
  uint32_t keys = 0;

  uint32_t frame(uint32_t k) const { return motion_read_u16(at + 2 + 2 * k); }
  float value(uint32_t k) const { return motion_read_f32(keys + 12 * k); }
  float in_tangent(uint32_t k) const { return motion_read_f32(keys + 12 * k + 4); }
  float out_tangent(uint32_t k) const { return motion_read_f32(keys + 12 * k + 8); }
  uint32_t next() const { return keys + 12 * count; }
};

bool curve_at(uint32_t at, Curve* c) {
  c->at = at;
  c->count = motion_read_u16(at);
  c->keys = at + ((2 + 2 * c->count + 3) & ~3u);
  return c->count != 0 && motion_data_ok(at, c->keys - at + 12 * c->count);
}

float hermite(float x0, float y0, float m0, float x1, float y1, float m1, float t) {
  const float l = x1 - x0;
  const float s = (t - x0) / l;
  const float s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * y0 + (s3 - 2 * s2 + s) * l * m0 + (3 * s2 - 2 * s3) * y1 +
         (s3 - s2) * l * m1;
}

// The Hermite segment from key c to key c + 1 at time t; the cursor keeps c.
float segment(const Curve& cv, uint16_t* cursor, uint32_t c, float t) {
  *cursor = uint16_t(c);
  return hermite(float(cv.frame(c)), cv.value(c), cv.out_tangent(c), float(cv.frame(c + 1)),
                 cv.value(c + 1), cv.in_tangent(c + 1), t);
}

float eval_curve(const Curve& cv, uint16_t* cursor, const MotionLayer& layer, float t, int32_t p,
                 bool root, uint32_t k, uint32_t mode) {
  const uint32_t n = cv.count;
  if (t > layer.last_frame) {
    // One step past the end runs from the last key towards the first, a pass further for the
    // root so the object keeps moving while the motion wraps.
    const float x0 = float(cv.frame(n - 1));
    const float y0 = cv.value(n - 1);
    float y1 = cv.value(0);
    if (root) y1 += y0;
    if (mode & kEvalAddLastRoot) y1 += layer.root_last[k];
    *cursor = uint16_t(n - 1);
    return hermite(x0, y0, cv.out_tangent(n - 1), x0 + 1, y1, cv.in_tangent(0), t);
  }
  // The remembered segment and the one after it in the direction of play answer nearly every
  // frame; any other time is found by halving the keys, which lie in frame order.
  const uint32_t c0 = *cursor < n ? *cursor : 0;
  const uint32_t c1 = (mode & kEvalBackwards) ? (c0 == 0 ? n - 1 : c0 - 1) : (c0 + 1) % n;
  for (uint32_t c : {c0, c1}) {
    const int32_t fc = int32_t(cv.frame(c)) * 256;
    if (fc == p) {
      *cursor = uint16_t(c);
      return cv.value(c);
    }
    if (c + 1 < n && fc < p && p < int32_t(cv.frame(c + 1)) * 256) return segment(cv, cursor, c, t);
  }
  // The first key at or after the time.
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (int32_t(cv.frame(mid)) * 256 < p)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < n && int32_t(cv.frame(lo)) * 256 == p) {
    *cursor = uint16_t(lo);
    return cv.value(lo);
  }
  if (lo > 0 && lo < n) return segment(cv, cursor, lo - 1, t);
  // No segment holds the time (keys that do not reach frame 0 or the last frame): the
  // nearest key's value.
  const uint32_t nearest = lo == 0 ? 0 : n - 1;
  *cursor = uint16_t(nearest);
  return cv.value(nearest);
}

}  // namespace

void motion_layer_eval_channel(MotionControllerLayers* c, float* out, uint32_t channel,
                               uint32_t mode) {
  MotionLayer* layer = c->eval_layer.get();
  if (layer == nullptr || channel >= kLayerChannels || channel >= layer->channel_count) {
    DbgReportOnce(kMotionModule, kLineMotionChannels);
    return;
  }
  MotionBankScope scope(layer->bank);
  const uint8_t flags = motion_read_u8(layer->flag_bytes + channel);
  const bool root = channel == layer->root_channel;
  uint32_t at = layer->channel_data[channel];
  for (uint32_t k = 0; k < 3; ++k) {
    Curve cv;
    if (!curve_at(at, &cv)) {
      DbgReportOnce(kMotionModule, kLineMotionBadCurve);
      return;
    }
    float v = eval_curve(cv, &layer->cursor[channel][k], *layer, c->eval_time, c->eval_position,
                         root, k, mode);
    if (flags & kChannelRotation) v = motion_wrap_angle_closed(v);
    out[k] = v;
    at = cv.next();
  }
}
