// Camera cuts: eight keyed channels per cut, held, linear or cubic Bezier between keys.
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/camera/camera.h"
#include "game/event/event_internal.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// Pi / 360: turns a full angle in degrees into half of it in radians.
constexpr float kHalfDegreesToRadians = 0.008726646f;
// The step starts at 1/4 and halves each pass, so the last of the 21 is 2^-22.
constexpr uint32_t kBisections = 21;
constexpr uint32_t kCamModePositions = 1;
constexpr uint32_t kCamModeAngles = 4;

// Does no bounds check, so the caller must know the cut's first 144 bytes are readable. Channel 7
// starts at 16 + 7 * 16 = 128 and ends where the keys begin.
CutChannel channel_at(uint32_t cut, uint32_t n) {
  CutChannel c;
  std::memcpy(&c, emu::to_ptr<uint8_t>(cut + kCutChannelsAt + n * kCutChannelBytes), sizeof c);
  return c;
}

CutKey key_at(uint32_t keys, uint32_t n) {
  CutKey k;
  std::memcpy(&k, emu::to_ptr<uint8_t>(keys + n * kCutKeyBytes), sizeof k);
  return k;
}

// Cubic in u with the four control values.
struct Cubic {
  float a, b, c, d;
  float at(float u) const { return ((a * u + b) * u + c) * u + d; }
};
// Expands the Bezier form into powers of u: u = 0 gives p0 and u = 1 gives p3.
Cubic bezier_coefficients(float p0, float p1, float p2, float p3) {
  return Cubic{-p0 + 3 * p1 - 3 * p2 + p3, 3 * p0 - 6 * p1 + 3 * p2, -3 * p0 + 3 * p1, p0};
}

}  // namespace

// Frame and value are both cubics in u, so u is first found by bisection on the frame curve, then
// put into the value curve. The search relies on frames rising with u. The handles are offsets
// added to their own key, so an incoming handle that reaches back in time has negative in_frames.
float event_bezier_value(const CutKey& p, const CutKey& q, float t) {
  const Cubic x =
      bezier_coefficients(p.frame, p.frame + p.out_frames, q.frame + q.in_frames, q.frame);
  const Cubic y =
      bezier_coefficients(p.value, p.value + p.out_value, q.value + q.in_value, q.value);
  float u = 0.5f, step = 0.25f;
  for (uint32_t i = 0; i < kBisections; ++i, step *= 0.5f) u += x.at(u) < t ? step : -step;
  return y.at(u);
}

uint32_t event_cut_record(const EventBlockSpan& b, uint32_t table, uint32_t n) {
  if (table == 0) return 0;
  const uint32_t entry = table + 4 * n;
  if (!b.holds(entry, 4)) return 0;
  // Entries are offsets from the table's start; a sum below the table means the 32-bit addition
  // wrapped. Only the record's head is checked here, the keys later by channel.
  const uint32_t cut = table + b.u32(entry);
  if (cut < table || !b.holds(cut, kCutKeysAt)) return 0;
  return cut;
}

float event_channel_value(const EventBlockSpan& b, uint32_t cut, uint32_t channel, int32_t frame) {
  const CutChannel c = channel_at(cut, channel);
  if (c.key_count == 0) return 0.0f;
  const uint32_t keys = cut + kCutKeysAt + c.key_offset;
  // Offset and count are limited first so that the address and the byte count cannot wrap before
  // the range check.
  if (c.key_offset > b.size || c.key_count > b.size / kCutKeyBytes || keys < cut ||
      !b.holds(keys, c.key_count * kCutKeyBytes)) {
    DbgReportOnce("event_camera", __LINE__);
    return 0.0f;
  }
  // Key frames count from the channel's start: event frame 130 with start 100 gives t = 30.
  const int32_t t = frame - int32_t(c.start);
  CutKey p = key_at(keys, 0);
  if (t <= int32_t(p.frame)) return p.value;
  uint32_t i = 0;
  while (i + 1 < c.key_count && int32_t(key_at(keys, i + 1).frame) <= t) ++i;
  // Key i is now the last one at or before t; past the final key its value holds.
  p = key_at(keys, i);
  if (i + 1 == c.key_count || int32_t(p.frame) == t) return p.value;
  const CutKey q = key_at(keys, i + 1);
  switch (p.kind) {
    case kCutKeyLinear:
      // Here p.frame < t < q.frame, so the divisor is never zero. Keys at 10 (value 0) and 30
      // (value 8) give 0 + 8 * 5 / 20 = 2 at t = 15.
      return p.value + (q.value - p.value) * float(t - p.frame) / float(q.frame - p.frame);
    case kCutKeyBezier:
      return event_bezier_value(p, q, float(t));
    default:  // hold, and kinds the data does not know
      return p.value;
  }
}

void event_camera_apply(const EventBlockSpan& b, uint32_t cut, bool per_frame) {
  Camera* cam = cam_game_camera();
  if (!cam) return;
  float v[kCutChannels];
  // Uses the values stored in the record, which event_camera_update refreshes beforehand.
  for (uint32_t i = 0; i < kCutChannels; ++i) v[i] = channel_at(cut, i).value;
  const uint8_t mode = b.u8(cut);
  const bool wide = b.u8(cut + 1) != 0;
  cam->eye = Vec4{v[0], v[1], v[2], 1.0f};
  // Half the picture size over the tangent of the half angle: a wide cut at 90 degrees gives 320 /
  // tan 45 = 320.
  cam->focal_length = (wide ? 320.0f : 240.0f) / std::tan(v[7] * kHalfDegreesToRadians);
  if (mode == 0) {
    cam->target = Vec4{v[3], v[4], v[5], 1.0f};
    cam->roll_rad = v[6] * kDegreesToRadians;
    cam_set_mode(cam, kCamModePositions);
    return;
  }
  // Angle cuts hold radians in channels 3 to 5, unlike the roll in degrees of a position cut.
  cam->pitch_rad = v[3];
  cam->yaw_rad = v[4];
  cam->roll_rad = v[5];
  // The angle mode builds its direction from the 12-bit angles, so the cut's must reach them.
  cam->pitch = angle12(v[3]);
  cam->yaw = angle12(v[4]);
  if (per_frame) cam->distance = 1.0f;
  cam_set_mode(cam, kCamModeAngles);
}

void event_camera_update() {
  ProgressRecord& p = progress();
  if (p.running_cut == 0) return;
  const EventBlockSpan b = event_block();
  if (!b.holds(p.running_cut, kCutKeysAt)) return;
  const bool positions = b.u8(p.running_cut) == 0;
  for (uint32_t i = 0; i < kCutChannels; ++i) {
    // Channel 6 is the roll of a position cut; an angle cut does not use it, so its stored value
    // is left alone.
    if (i == 6 && !positions) continue;
    const float value = event_channel_value(b, p.running_cut, i, p.event_frame);
    // The value sits 4 bytes into its channel, so channel 3 writes at 16 + 48 + 4 = 68.
    std::memcpy(emu::to_ptr<uint8_t>(p.running_cut + kCutChannelsAt + i * kCutChannelBytes + 4),
                &value, 4);
  }
  event_camera_apply(b, p.running_cut, true);
}
