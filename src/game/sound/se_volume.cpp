// The volume law: a positional voice's level pair from the listener's distance and bearing, the
// area's distance curves, the Doppler step and the occlusion of special zones.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/calc.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"

namespace {

// Turns a source position into a left and right level for one voice. The distance picks a
// percentage from the area's curves, the bearing against the listener's facing splits it between
// the sides, and a flagged zone may dim the result. On the way the voice record gets its Doppler
// offsets, which depend on the distance stored by the previous call. Angles run 4096 to the turn.
constexpr float kDopplerStep = 266.0f;
constexpr uint32_t kCurvePoints = 10;
constexpr uint32_t kRowBehind = 8;
constexpr uint32_t kRowPlayer = 16;
constexpr int32_t kHalfTurn = 2048;
constexpr int32_t kQuarter = 1024;

Vec4 listener(const SoundManager& m) {
  return m.listener_position ? *m.listener_position : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

int32_t bearing(const Vec4& from, const Vec4& to) {
  const float radians = std::atan2(to.x - from.x, to.z - from.z);
  return int32_t(int64_t(radians * kRadiansToAngle)) & kAngleMask;
}

int32_t doppler_k(const SoundManager& m, SeVoiceRecord& r, float d) {
  const float change = d - r.previous_distance;
  int32_t k = 0;
  // Change equals d only when the stored distance is 0, as for a freshly started voice, and then
  // there is no shift. With factor 10, a nonzero previous change and a change of -33.25, t is
  // -1.25 and k is 125.
  if (change != d && !m.doppler_off) {
    const float t = m.doppler_factor * change / kDopplerStep;
    const bool closing = r.previous_change > change && r.previous_change * change >= 0.0f;
    const float scaled = closing ? t * 100.0f : t * -100.0f;
    // Kept as a signed byte; out-of-range values wrap as the byte store does.
    const float bounded = std::fmax(-2147483648.0f, std::fmin(scaled, 2147483520.0f));
    k = int8_t(int32_t(bounded));
  }
  // Stored even with Doppler off, so switching it on again does not compare against an old
  // distance.
  r.previous_distance = d;
  r.previous_change = std::fabs(change);
  return k;
}

// The row's level percent at distance d; 0 beyond the curve.
int32_t curve_level(const SoundManager& m, uint32_t row, float d) {
  if (m.curves == 0 || row >= kSeCurveRows) return 0;
  const auto* points = emu::to_ptr<const int8_t>(m.curves + row * kSeCurveRowBytes);
  // Each point is a level byte followed by a distance byte. At the scale of 10000 set on driver
  // load, a stored 5 means 500.
  auto dist = [&](uint32_t i) { return float(int32_t(points[2 * i + 1]) * int32_t(m.distance_scale) / 100); };
  for (uint32_t i = 1; i < kCurvePoints; ++i) {
    if (points[2 * i + 1] == 0) return 0;
    const float far = dist(i);
    if (far <= d) continue;
    const float near = dist(i - 1);
    const int32_t a = points[2 * (i - 1)], b = points[2 * i];
    // A segment of no length has only its far point's level.
    if (far == near) return b;
    // Between (100, 0) and (50, 500), a distance of 250 gives 75 percent.
    return int32_t(float(a) + float(b - a) * (d - near) / (far - near));
  }
  return 0;
}

}  // namespace

float se_listener_distance(const Vec4& point) {
  return calc_vec_distance(listener(sound_manager()), point);
}

uint32_t se_voice_volume_pan(const Vec4& s, SeVoiceRecord& r, uint32_t curve_class) {
  SoundManager& m = sound_manager();
  const int32_t level = int32_t((uint32_t(m.master) << 11) / 255);
  const Vec4 l = listener(m);
  const int32_t a1 = bearing(l, s);
  const int32_t a2 = m.listener_origin && m.listener_target
                         ? bearing(*m.listener_origin, *m.listener_target)
                         : 0;
  const float d = calc_vec_distance(l, s);

  const int32_t k = doppler_k(m, r, d);
  // k of 125 splits into coarse 1 and fine 25; -125 gives -1 and -25.
  r.doppler_coarse = int8_t(k / 100);
  r.doppler_fine = int8_t(k % 100);

  // Halving the difference and adding 512 puts a source straight ahead at 512, where both sides
  // are equal. 0 is fully left, 1024 fully right, and anything above lies behind.
  const int32_t rel = (((a2 - a1) >> 1) + 512) & 0x7ff;
  // Class 3 behind a player listener reads row 3 + 16 + 8 = 27.
  const uint32_t row = curve_class + (m.player_listener ? kRowPlayer : 0) + (rel > kQuarter ? kRowBehind : 0);
  const int32_t e = curve_level(m, row, d);
  const auto f = int16_t(e * level / 100);
  int32_t left, right;
  if (rel <= kQuarter) {
    left = int32_t(calc_cos(rel) * f);
    right = int32_t(calc_sin(rel) * f);
  } else {
    const int32_t i = kHalfTurn - rel;
    left = int32_t(-calc_cos(i) * f);
    right = int32_t(calc_sin(i) * f);
  }
  left = std::abs(left);
  right = std::abs(right);
  const SoundWorldLink& link = se_world_link();
  const int32_t zone = link.zone_flagged_at ? link.zone_flagged_at(l, s) : -1;
  constexpr int32_t kOccludedPercent[3] = {30, 70, 0};
  // Zones 0, 1 and 2 keep 30, 70 and 0 percent; any other answer leaves the levels alone.
  if (zone >= 0 && zone <= 2) {
    left = left * kOccludedPercent[zone] / 100;
    right = right * kOccludedPercent[zone] / 100;
  }
  return uint32_t(left & 0xffff) << 16 | uint32_t(right & 0xffff);
}
